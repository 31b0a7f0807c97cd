// The page's web process killed under the program's window: the run ends as
// a closed window ends it, and a job thread waiting in a page call at that
// moment is let go instead of hanging.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { startTestHost } from './harness.mjs';
import { XDisplay, until } from './xdisplay.mjs';

const TITLE = 'pagehost-pagegone-test';
// The call that could not be carried: the page is gone.
const RPC_E_DISCONNECTED = '0x80010108';
let display;
let host;

// Processes whose parent is `pid` and whose name starts with `name`.
function childrenNamed(pid, name) {
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8'); } catch { continue; }
    // pid (comm) state ppid ...: the name may hold spaces and brackets.
    const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
    const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (ppid === pid && comm.startsWith(name)) found.push(Number(entry));
  }
  return found;
}

before(async () => {
  display = await XDisplay.start();
  host = startTestHost({ DISPLAY: display.name, VANTREL_BROWSER: '' }, TITLE);
  await host.waitForLine((l) => l === 'LOG loaded', 60000);
});

after(async () => {
  await host.stop();
  await display.stop();
});

test('killing the page\'s web process during page calls from the job thread ends the run', async () => {
  const windowId = await display.findWindow(TITLE);
  const g = display.geometry(windowId);
  // Focus the page without starting a drag (#blank has an id of its own),
  // then start the job that calls the page until it fails.
  display.run('xdotool', 'mousemove', String(g.x + 400), String(g.y + 200), 'click', '1');
  display.run('xdotool', 'key', 'F3');
  await host.waitForLine((l) => l === 'LOG loop started');

  // The engine's comm name is cut to 15 characters.
  const [webProcess] = await until(() => {
    const pids = childrenNamed(host.process.pid, 'WebKitWebProces');
    return pids.length ? pids : null;
  }, 'the web process');
  process.kill(webProcess, 'SIGKILL');

  // Bounds well above a loaded machine's need and below the engine's idle
  // connection time, which the run must not wait out.
  await host.waitForLine((l) => l === `LOG loop ended ${RPC_E_DISCONNECTED}`, 15000);
  await host.waitForLine((l) => l === 'ENDED', 15000);
  assert.equal(await host.exitWithin(15000), 0);
  assert.ok(!host.logs().includes('loop still running'), host.logs().join(' '));
});
