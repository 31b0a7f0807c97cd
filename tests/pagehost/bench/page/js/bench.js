// Measures the bridge from inside the engine that shows this page and hands
// the figures to the host as one "LOG bench ..." line: callc round trips
// (every call's time, and the whole run's), then 1,000 page calls from the
// job thread.
var recorded = 0;
function record() { recorded++; }

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
}

function measureCallc() {
  for (var i = 0; i < 20; i++) external.callc('test_empty');
  external.callc('test_gaps');
  var times = [];
  var start = performance.now();
  for (var j = 0; j < 1000; j++) {
    var t = performance.now();
    external.callc('test_empty');
    times.push(performance.now() - t);
  }
  var total = performance.now() - start;
  // The host's clock between two calls: one whole round trip, in finer steps.
  var gaps = String(external.callc('test_gaps')).split(' ');
  times.sort(function (a, b) { return a - b; });
  return {
    total: total, median: percentile(times, 0.5), p99: percentile(times, 0.99),
    hostMedian: Number(gaps[0]), hostP99: Number(gaps[1]), hostMean: Number(gaps[2])
  };
}

window.addEventListener('load', function () {
  var callc = measureCallc();
  var start = performance.now();
  external.asyncallc(function () {
    var figures = {
      callcTotal: callc.total, callcMedian: callc.median, callcP99: callc.p99,
      hostMedian: callc.hostMedian, hostP99: callc.hostP99, hostMean: callc.hostMean,
      jobCallsMs: performance.now() - start, jobCalls: recorded
    };
    external.callc('test_log', 'bench ' + JSON.stringify(figures));
  }, 'test_calls', 1000, 'x');
}, false);
