// A loadable module for the library-loading tests.
extern "C" {
__attribute__((visibility("default"))) int VantrelTestModuleMarker = 1;
}
