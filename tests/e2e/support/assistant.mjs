// The whole assistant for the end-to-end tests: examples/run-sample.sh starts
// the sample bank's server and the real bankassist (VANTREL_BROWSER=none) in
// a sysroot of the test's own; Debian's chromium, driven by playwright-core,
// opens the address the program prints. Nothing here stands in for the
// program: every command runs in bankassist against the sample bank.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { launchPersistentBrowser } from '../../support/browser.mjs';

// The page tests' helpers serve here too (screenshots go to SCREENSHOT_DIR).
export { waitText, screenshot } from '../../page/support/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '../../..');
export const buildDir = process.env.E2E_BUILD_DIR || path.join(repo, 'build');

// A sysroot for one run of the assistant; its network interface is up, so
// the network check does not depend on the machine running the tests.
export function newSysroot() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'e2e-sysroot-'));
  fs.mkdirSync(path.join(root, 'sys/class/net/eth0'), { recursive: true });
  fs.writeFileSync(path.join(root, 'sys/class/net/eth0/operstate'), 'up\n');
  return root;
}

export function removeSysroot(root) {
  fs.rmSync(root, { recursive: true, force: true });
}

// vantrel-reg against the test's sysroot; returns its output.
export function reg(root, ...args) {
  return execFileSync(path.join(buildDir, 'bin/vantrel-reg'), args,
    { env: { ...process.env, VANTREL_SYSROOT: root }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

const SETTINGS = 'HKCU\\Software\\Vantrel\\Korvath\\Settings';

// The stored setting, or null when absent.
export function setting(root, name) {
  try {
    const out = reg(root, 'query', SETTINGS, '/v', name);
    const line = out.split('\n').find((l) => l.trim().startsWith(name));
    return line ? line.trim().split(/\s{2,}|\t/).slice(2).join(' ') : null;
  } catch {
    return null;
  }
}

export function storeSettings(root, values) {
  for (const [name, value] of Object.entries(values)) {
    const type = typeof value === 'number' ? 'REG_DWORD' : 'REG_SZ';
    reg(root, 'add', SETTINGS, '/v', name, '/t', type, '/d', String(value), '/f');
  }
}

// Starts run-sample.sh (a sysroot of its own, `args` passed on) and resolves
// once bankassist has printed its page address.
export function startAssistant(root, args = []) {
  const child = spawn('bash', [path.join(repo, 'examples/run-sample.sh'), ...args], {
    env: { ...process.env, VANTREL_BROWSER: 'none', VANTREL_SAMPLE_ROOT: root, VANTREL_BUILD_DIR: buildDir },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const ended = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return new Promise((resolve, reject) => {
    let bank = null;
    readline.createInterface({ input: child.stderr }).on('line', (line) => {
      const found = /^sample bank at (\S+),/.exec(line);
      if (found) bank = found[1];
      else process.stderr.write(`[assistant] ${line}\n`);
    });
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      if (!line.startsWith('http://127.0.0.1:')) return;
      resolve({
        url: line.trim(), bank, ended,
        stop: async () => { if (child.exitCode === null) child.kill('SIGTERM'); return ended; },
      });
    });
    ended.then(({ code }) => reject(new Error(`run-sample.sh ended (${code}) before the page was up`)));
  });
}

export function launchBrowser() {
  return launchPersistentBrowser('e2e-profile-');
}

// Opens the assistant's page. The bank's server sends no cross-origin
// headers; the program's window lets its page read the configured bank's
// origin, and here the test's proxy does the same for that origin only:
// the notice file is fetched from the bank and handed to the page.
// `system32` makes the program's "system" answer say 32-bit.
export async function openAssistant(browser, assistant, { system32 = false } = {}) {
  const page = await browser.context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  const pageOrigin = new URL(assistant.url).origin;
  await page.route((url) => url.href.startsWith(`${assistant.bank}ocx/notice.js`), async (route) => {
    const response = await route.fetch();
    await route.fulfill({ response, headers: { ...response.headers(), 'access-control-allow-origin': pageOrigin } });
  });
  if (system32) {
    await page.route('**/bridge/callc', async (route) => {
      const body = route.request().postDataJSON();
      if (body?.args?.[0]?.v !== 'system') return route.continue();
      return route.fulfill({ contentType: 'application/json', body: JSON.stringify({ value: { vt: 11, v: true } }) });
    });
  }
  await page.goto(assistant.url);
  return page;
}

export async function text(page, selector) {
  return (await page.textContent(selector))?.trim();
}
