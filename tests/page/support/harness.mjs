// Browser harness for the page tests: a loopback server for the page's files
// (looked up by folder and file name without regard to case, as the program's
// resources are), a second loopback "bank" server for notice files that sends
// no cross-origin headers, and Debian's chromium driven by playwright-core
// with the fake program of fake_external.js behind window.external.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { before, after } from 'node:test';
import { launchPersistentBrowser } from '../../support/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../../..');
const pageDir = process.env.PAGE_DIR || path.join(repo, 'bankassist/page');
const generatedDir = process.env.PAGE_GENERATED_DIR || '';
export const screenshotDir = process.env.SCREENSHOT_DIR || path.join(os.tmpdir(), 'page-screenshots');

const TYPES = { '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'application/javascript',
  '.gif': 'image/gif', '.jpg': 'image/jpeg' };

function findCaseless(dir, name) {
  if (!fs.existsSync(dir)) return null;
  const hit = fs.readdirSync(dir).find((e) => e.toLowerCase() === name.toLowerCase());
  return hit ? path.join(dir, hit) : null;
}

// Resolves "folder/file" against the source tree, then the generated tree;
// npm files fall back to node_modules when no build tree is given.
function resolvePageFile(urlPath) {
  const parts = decodeURIComponent(urlPath).split('/').filter(Boolean);
  if (parts.length === 0) return path.join(pageDir, 'main.html');
  if (parts.length !== 2 || parts.some((p) => p === '..' || p === '.')) return null;
  const roots = [pageDir, generatedDir].filter(Boolean);
  for (const root of roots) {
    const folder = findCaseless(root, parts[0]);
    const file = folder && findCaseless(folder, parts[1]);
    if (file) return file;
  }
  const npm = { 'jquery.min.js': 'jquery/jquery.min.js', 'purify.min.js': 'dompurify/dist/purify.min.js' };
  const fallback = parts[0].toLowerCase() === 'js' && npm[parts[1].toLowerCase()];
  return !generatedDir && fallback ? path.join(repo, 'node_modules', fallback) : null;
}

function listen(handler) {
  return new Promise((resolve) => {
    const server = http.createServer(handler);
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

export function startPageServer() {
  return listen((req, res) => {
    const file = resolvePageFile(new URL(req.url, 'http://x').pathname);
    if (!file) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
}

// Serves the notice files of a test: { "/notice.js": "var message = ..." }.
export function startBankServer(files) {
  return listen((req, res) => {
    const body = files[new URL(req.url, 'http://x').pathname];
    if (body === undefined) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': 'application/javascript; charset=utf-8' });
    res.end(body);
  });
}

export function launchBrowser() {
  return launchPersistentBrowser('page-test-profile-', ['--disable-quic',
    // The page host lets its own page read the bank server's notice file
    // although that server sends no cross-origin headers; this switch
    // stands in for that exemption here.
    '--disable-web-security']);
}

export const NOTICE = 'var message = "<p>岚川银行网银助手已上线。</p>";';

export const SIX_ITEMS = [
  { name: '签名控件', type: 'com' }, { name: '密码控件', type: 'com' },
  { name: '青翎一代驱动', type: 'exe', flag: 'QL1' }, { name: '青翎二代驱动', type: 'exe', flag: 'QL2' },
  { name: 'CFCA证书(x86)', type: 'exe' }, { name: 'CFCA证书(x64)', type: 'exe' },
];

const CHECK_TYPES = ['host', 'cfca', 'level', 'iehomepage', 'compatibility', 'registry', 'trust', 'sslcache', 'iecache'];

// Answers of a machine where every check and item is in order; the cache
// checks answer false as the program's always do (clearing is only advised).
export function goodAnswers(itemCount = 6) {
  const a = { 'do_check:connection': true, key_connect: true };
  for (const t of CHECK_TYPES) a[`do_check:${t}`] = !t.endsWith('cache');
  for (let i = 0; i < itemCount; i++) a[`do_check:${i}`] = 0;
  return a;
}

export const LATER_RUN = { LastTime: '2026年1月1日 10:00:00', LastCheckUpdate: '2026年1月1日 10:00:00',
  AutoUpdate: 1, UpdateRound: 7, AutoScan: 1, ScanRound: 7, CloseToTray: 0, AutoStart: 1, UserType: 'QL1' };

// Opens the page with the fake program configured by cfg; bank is the
// notice server, whose /notice.js is the default notice address.
export async function openPage(browser, bank, server, cfg = {}) {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const config = { items: SIX_ITEMS, answers: goodAnswers(), ...cfg,
    data: { var_url: `${bank.url}/notice.js`, ...(cfg.data || {}) } };
  await page.addInitScript({ content: `window.__FAKE_CONFIG__ = ${JSON.stringify(config)};` });
  await page.addInitScript({ path: path.join(here, 'fake_external.js') });
  await page.goto(`${server.url}/`);
  page.errors = errors;
  return page;
}

export async function calls(page, cmd) {
  return page.evaluate((c) => window.__calls.filter((x) => !c || x.cmd === c), cmd);
}

export async function waitText(page, selector, text, timeout = 20000) {
  await page.waitForFunction(([s, t]) => {
    const el = document.querySelector(s);
    return el && el.textContent === t;
  }, [selector, text], { timeout });
}

export async function screenshot(page, name) {
  fs.mkdirSync(screenshotDir, { recursive: true });
  await page.screenshot({ path: path.join(screenshotDir, `${name}.png`) });
}

// The servers and the browser of one test file: started before its tests,
// stopped after them. suite.open(cfg) opens the page with a fake program.
export function pageSuite(noticeFiles = { '/notice.js': NOTICE }) {
  const suite = {};
  let started;
  const ready = new Promise((resolve) => { started = resolve; });
  before(async () => {
    suite.server = await startPageServer();
    suite.bank = await startBankServer(noticeFiles);
    suite.browser = await launchBrowser();
    started();
  });
  after(async () => {
    await suite.browser.close();
    await suite.server.close();
    await suite.bank.close();
  });
  // Hooks of one file may run side by side: opening waits for the start.
  suite.open = async (cfg) => {
    await ready;
    return openPage(suite.browser, suite.bank, suite.server, cfg);
  };
  return suite;
}
