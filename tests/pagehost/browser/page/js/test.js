// The test page's own script: records what the program calls and tells the
// host what reaches the page (its load, keys, the input's text), so tests
// without a scriptable browser can read it from the host's output.
var calls = [];
function record(i, tag) { calls.push(tag + i); }
var lastTick = -1;
var marker = 'page-value';
function tick(i) { lastTick = i; }
function log(text) { external.callc('test_log', text); }
window.addEventListener('load', function () {
  log('loaded');
  document.addEventListener('keydown', function (e) {
    log('key:' + (e.ctrlKey ? 'ctrl+' : '') + e.key);
    if (e.key === 'F2') external.asyncallc(function (r) { log('cleared:' + r); }, 'test_clear');
    // A job's calls into the page, then a value read back, on the job thread.
    if (e.key === 'F4') {
      external.asyncallc(function (count) {
        external.asyncallc(function (value) {
          log('job:' + count + ':' + calls.join(',') + ':' + value);
        }, 'test_read', 'marker');
      }, 'test_calls', 5, 'w');
    }
    // A job that calls the page until the page is gone.
    if (e.key === 'F3') external.asyncallc(function () {}, 'test_call_loop');
  }, false);
  // Tells the tests that a right click reached the page, so they know when
  // to look for a menu.
  document.addEventListener('contextmenu', function (e) {
    log('context:' + (e.target.id || e.target.tagName.toLowerCase()));
  }, false);
  document.getElementById('field').addEventListener('input', function (e) {
    log('field:' + e.target.value);
  }, false);
}, false);
