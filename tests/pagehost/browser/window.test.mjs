// The program's own window under a private Xvfb: size and place, no frame,
// dragging by the title area, swallowed browser keys, and the quit button.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startTestHost, screenshotDir } from './harness.mjs';
import { XDisplay, until } from './xdisplay.mjs';

const PAGE = { width: 600, height: 400 };
const TITLE = 'pagehost-window-test';
let display;
let host;
let windowId;

const x = (command, ...args) => display.run(command, ...args);
const geometry = () => display.geometry(windowId);

async function press(px, py, dx = 0, dy = 0) {
  x('xdotool', 'mousemove', String(px), String(py));
  x('xdotool', 'mousedown', '1');
  await sleep(300);
  for (let step = 1; step <= 5; step++) {
    x('xdotool', 'mousemove', String(px + (dx * step) / 5), String(py + (dy * step) / 5));
    await sleep(60);
  }
  x('xdotool', 'mouseup', '1');
  await sleep(500);
}

before(async () => {
  display = await XDisplay.start();
  host = startTestHost({ DISPLAY: display.name, VANTREL_BROWSER: '' }, TITLE);
  await host.waitForLine((l) => l === 'LOG loaded', 60000);
  windowId = await display.findWindow(TITLE);
});

after(async () => {
  await host.stop();
  await display.stop();
});

test('the window has the page\'s size, no frame, and is centred', async () => {
  const g = await until(() => { const g = geometry(); return g.width === PAGE.width && g.height === PAGE.height && g; },
    'the page size');
  assert.equal(g.x, (display.screen.width - PAGE.width) / 2);
  assert.equal(g.y, (display.screen.height - PAGE.height) / 2);
  // Undecorated: the Motif hints ask the window manager for no decorations.
  assert.match(x('xprop', '-id', windowId, '_MOTIF_WM_HINTS'), /= 0x2, 0x0, 0x0/);
  await sleep(2000);  // let the engine paint before the picture
  fs.mkdirSync(screenshotDir, { recursive: true });
  x('import', '-window', 'root', path.join(screenshotDir, 'pagehost-window.png'));
});

test('a press on a title button does not move the window; a drag on the title area does', async () => {
  const start = geometry();
  await press(start.x + 540, start.y + 20, 60, 50);  // #title_button
  assert.deepEqual(geometry(), start);
  await press(start.x + 100, start.y + 20, 60, 50);  // empty title area
  const moved = await until(() => { const g = geometry(); return g.x !== start.x && g; }, 'a move');
  assert.ok(Math.abs(moved.x - start.x - 60) <= 5 && Math.abs(moved.y - start.y - 50) <= 5,
    `moved to ${moved.x},${moved.y} from ${start.x},${start.y}`);
});

test('typing works while F5, Ctrl+N and Escape do nothing', async () => {
  const g = geometry();
  x('xdotool', 'mousemove', String(g.x + 40), String(g.y + 110));
  x('xdotool', 'click', '1');
  await sleep(300);
  x('xdotool', 'type', '--delay', '50', 'ab');
  x('xdotool', 'key', 'F5');
  x('xdotool', 'key', 'ctrl+n');
  x('xdotool', 'key', 'Escape');
  x('xdotool', 'type', 'c');
  await host.waitForLine((l) => l === 'LOG field:abc');
  const logs = host.logs();
  assert.equal(logs.filter((l) => l === 'loaded').length, 1, 'no reload');
  assert.ok(!logs.some((l) => /^key:(F5|ctrl\+n|Escape)$/.test(l)), logs.join(' '));
  assert.ok(!logs.some((l) => l.startsWith('open ')), 'no new window');
});

test('a link to a new window goes to the browser and the page stays', async () => {
  const g = geometry();
  x('xdotool', 'mousemove', String(g.x + 30), String(g.y + 155));
  x('xdotool', 'click', '1');
  await host.waitForLine((l) => l === 'LOG open https://ebank.lanchuan-bank.example/outside');
  assert.equal(host.logs().filter((l) => l === 'loaded').length, 1);
});

test('a command on the job thread empties the browser data and raises the window', async () => {
  x('xdotool', 'key', 'F2');
  await host.waitForLine((l) => l.startsWith('LOG cleared:'), 30000);
  assert.ok(host.logs().includes('cleared:tls=1 cache=1'), host.logs().join(' '));
});

test('the window carries a job\'s page calls in order and brings the page\'s values back', async () => {
  x('xdotool', 'key', 'F4');
  await host.waitForLine((l) => l.startsWith('LOG job:'), 30000);
  assert.ok(host.logs().includes('job:5:w0,w1,w2,w3,w4:page-value'), host.logs().join(' '));
});

test('the page\'s quit button ends the run', async () => {
  const g = geometry();
  x('xdotool', 'mousemove', String(g.x + 430), String(g.y + 18));
  x('xdotool', 'click', '1');
  assert.equal(await host.exitWithin(15000), 0);
});
