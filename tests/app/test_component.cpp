// Stands in for one of the maker's optional security components.
extern "C" {
__attribute__((visibility("default"))) int VantrelTestComponent = 1;
}
