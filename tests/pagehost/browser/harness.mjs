// Harness of the page host's browser tests: starts the test host (or the
// program itself) with a private sysroot, reads the page's address from its
// standard output, and opens the page in Debian's chromium.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { before, after, beforeEach, afterEach } from 'node:test';

const here = path.dirname(fileURLToPath(import.meta.url));
export const testPage = path.join(here, 'page');
export const screenshotDir = process.env.SCREENSHOT_DIR || path.join(os.tmpdir(), 'pagehost-screenshots');

// A running host: its process, its output lines, and a way to wait for one.
export class Host {
  constructor(program, args, env) {
    this.sysroot = fs.mkdtempSync(path.join(os.tmpdir(), 'pagehost-'));
    this.lines = [];
    this.waiters = [];
    this.process = spawn(program, args, {
      env: { ...process.env, VANTREL_SYSROOT: this.sysroot, ...env },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    this.exited = new Promise((resolve) => this.process.on('exit', (code) => resolve(code)));
    let buffer = '';
    this.process.stdout.on('data', (chunk) => {
      buffer += chunk.toString('utf8');
      let newline;
      while ((newline = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, newline);
        buffer = buffer.slice(newline + 1);
        this.lines.push(line);
        this.waiters = this.waiters.filter((w) => !(w.match(line) && (w.resolve(line), true)));
      }
    });
  }

  // The first output line (past or future) that `match` accepts, looking
  // at lines from number `from` on (0: all of them).
  waitForLine(match, timeoutMs = 20000, from = 0) {
    const seen = this.lines.slice(from).find(match);
    if (seen !== undefined) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('no such output line')), timeoutMs);
      this.waiters.push({ match, resolve: (line) => { clearTimeout(timer); resolve(line); } });
    });
  }

  logs() { return this.lines.filter((l) => l.startsWith('LOG ')).map((l) => l.slice(4)); }

  // Resolves with the exit code, or null when it still runs after `ms`.
  async exitWithin(ms) {
    return Promise.race([this.exited, new Promise((r) => setTimeout(() => r(null), ms))]);
  }

  async stop() {
    if (this.process.exitCode === null && this.process.signalCode === null) {
      this.process.kill('SIGKILL');
      await this.exited;
    }
    fs.rmSync(this.sysroot, { recursive: true, force: true });
  }
}

export function startTestHost(env = {}, title = 'pagehost test') {
  return new Host(process.env.TESTHOST, [testPage, title], env);
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu'],
  });
}

// Starts a headless host and opens its page; the page is ready for calls
// once the test page reported its load.
export async function openHeadless(browser, program = process.env.TESTHOST, args = [testPage]) {
  const host = new Host(program, args, { VANTREL_BROWSER: 'none' });
  const url = await host.waitForLine((l) => l.startsWith('http://127.0.0.1:'));
  const page = await browser.newPage();
  await page.goto(url);
  return { host, page, url };
}

// Gives every test of the calling file a fresh headless test host and page
// (after the page reported it loaded), on one browser for the whole file.
// `use` receives the host and page before each test.
export function withHeadlessHost(use) {
  let browser;
  let host;
  let page;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });
  beforeEach(async () => {
    ({ host, page } = await openHeadless(browser));
    await host.waitForLine((l) => l === 'LOG loaded');
    use(host, page);
  });
  afterEach(async () => {
    await page.close().catch(() => {});
    await host.stop();
  });
}
