// Benchmark of the page host (prints figures; not a test):
//   in the program's own window (WebKitGTK under a private Xvfb), measured
//   by the page in bench/page: callc round trip (median, 99th percentile and
//   mean over 1,000 calls) and 1,000 page calls from the job thread;
//   the same through the tests' headless chromium, beside a plain
//   synchronous request to a trivial server in the same run;
//   resident memory of bankassist idle in a headless run with its page open;
//   memory of the whole process tree with the window and the real page.
// Environment: TESTHOST, BANKASSIST (programs), CHROMIUM (optional).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { Host, launchBrowser, openHeadless } from '../browser/harness.mjs';
import { XDisplay } from '../browser/xdisplay.mjs';

const benchPage = path.join(path.dirname(fileURLToPath(import.meta.url)), 'page');

function percentile(sorted, p) { return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))]; }

function rssKb(pid) {
  try {
    return Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
  } catch { return 0; }
}

function descendants(pid) {
  const all = [pid];
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    let children = '';
    try { children = fs.readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8'); } catch { continue; }
    for (const child of children.split(/\s+/).filter(Boolean)) all.push(...descendants(Number(child)));
  }
  return all;
}

async function roundTrips(page, script) {
  return page.evaluate((script) => {
    const call = new Function(script);
    for (let i = 0; i < 20; i++) call();
    const times = [];
    for (let i = 0; i < 1000; i++) {
      const t = performance.now();
      call();
      times.push(performance.now() - t);
    }
    return times.sort((a, b) => a - b);
  }, script);
}

async function windowBridgeFigures() {
  const display = await XDisplay.start();
  const host = new Host(process.env.TESTHOST, [benchPage, 'bridge benchmark'],
    { DISPLAY: display.name, VANTREL_BROWSER: '' });
  try {
    const line = await host.waitForLine((l) => l.startsWith('LOG bench '), 120000);
    const f = JSON.parse(line.slice('LOG bench '.length));
    console.log(`In the program's window (WebKitGTK):`);
    console.log(`  callc round trip: median ${f.hostMedian.toFixed(2)} ms, p99 ${f.hostP99.toFixed(2)} ms, ` +
      `mean ${f.hostMean.toFixed(2)} ms (goal: median under 2 ms; the gaps between the page's ` +
      `calls by the host's clock)`);
    console.log(`    by the page's own clock, which counts whole ms: median ${f.callcMedian.toFixed(0)} ms, ` +
      `p99 ${f.callcP99.toFixed(0)} ms, mean ${(f.callcTotal / 1000).toFixed(2)} ms`);
    console.log(`  1,000 page calls from the job thread: ${f.jobCallsMs.toFixed(0)} ms ` +
      `(${(1000 / (f.jobCallsMs / 1000)).toFixed(0)} calls/s; goal: under 2,000 ms)`);
  } finally {
    await host.stop();
    await display.stop();
  }
}

async function bridgeFigures(browser) {
  const { host, page } = await openHeadless(browser);
  await host.waitForLine((l) => l === 'LOG loaded');
  const callc = await roundTrips(page, "external.callc('test_empty');");
  const jobMs = await page.evaluate(() => new Promise((resolve) => {
    const t = performance.now();
    external.asyncallc(() => resolve(performance.now() - t), 'test_calls', 1000, 'x');
  }));
  await page.close();
  await host.stop();

  const server = http.createServer((req, res) => {
    if (req.method === 'POST') { req.resume(); req.on('end', () => res.end('{}')); return; }
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end('<html><body></body></html>');
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const peerPage = await browser.newPage();
  await peerPage.goto(`http://127.0.0.1:${server.address().port}/`);
  const peer = await roundTrips(peerPage,
    "const x = new XMLHttpRequest(); x.open('POST', '/p', false); x.send('{}');");
  await peerPage.close();
  server.close();

  console.log(`In the tests' headless chromium (event stream and answer requests):`);
  console.log(`  callc round trip: median ${percentile(callc, 0.5).toFixed(2)} ms, ` +
    `p99 ${percentile(callc, 0.99).toFixed(2)} ms`);
  console.log(`  peer, plain synchronous request to a trivial server: median ` +
    `${percentile(peer, 0.5).toFixed(2)} ms, p99 ${percentile(peer, 0.99).toFixed(2)} ms`);
  console.log(`  1,000 page calls from the job thread: ${jobMs.toFixed(0)} ms ` +
    `(${(1000 / (jobMs / 1000)).toFixed(0)} calls/s)`);
}

async function headlessMemory(browser) {
  const { host, page } = await openHeadless(browser, process.env.BANKASSIST, []);
  await sleep(3000);
  const kb = rssKb(host.process.pid);
  const rollup = fs.readFileSync(`/proc/${host.process.pid}/smaps_rollup`, 'utf8');
  const anonKb = Number(/Anonymous:\s+(\d+)/.exec(rollup)[1]);
  console.log(`bankassist idle, headless, page open: ${(kb / 1024).toFixed(1)} MB resident (goal: under 30 MB), ` +
    `of which ${(anonKb / 1024).toFixed(1)} MB the program's own memory and the rest pages of its shared libraries`);
  await page.close();
  await host.stop();
}

async function windowMemory() {
  const display = await XDisplay.start();
  const host = new Host(process.env.BANKASSIST, [], { DISPLAY: display.name, VANTREL_BROWSER: '' });
  await sleep(15000);  // the engine's processes start and the page loads
  const pids = descendants(host.process.pid);
  const total = pids.reduce((sum, pid) => sum + rssKb(pid), 0);
  console.log(`bankassist with its window and the real page: ${(total / 1024).toFixed(1)} MB resident ` +
    `over ${pids.length} processes (bankassist itself ${(rssKb(host.process.pid) / 1024).toFixed(1)} MB)`);
  await host.stop();
  await display.stop();
}

await windowBridgeFigures();
const browser = await launchBrowser();
try {
  await bridgeFigures(browser);
  await headlessMemory(browser);
} finally {
  await browser.close();
}
await windowMemory();
