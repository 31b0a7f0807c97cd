// The notice file: its `message` string is read from the file's text, never
// run, and shown cleaned of scripts, handlers and javascript: links. The file
// comes from another loopback origin that sends no cross-origin headers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageSuite, waitText, LATER_RUN } from './support/harness.mjs';

const HOSTILE = [
  'window.__fileRan = true;',
  'var message = "<script>window.__ran = 1<\\/script>" +',
  '  "<img src=\\"x\\" onerror=\\"window.__ran = 2\\">" +',
  '  "<a id=\\"bad\\" href=\\"javascript:window.__ran = 3\\">点此领奖</a>" +',
  '  "<p id=\\"tip\\" onclick=\\"window.__ran = 4\\">安全提示</p>" +',
  '  "<style>body { display: none; }</style><iframe src=\\"javascript:parent.__ran = 5\\"></iframe>";',
].join('\n');

const NOTICES = {
  '/plain.js': 'var message = "<p>岚川银行网银助手已上线。</p>";',
  '/joined.js': "// message = 'not this one';\nvar intro = \"message = 'nor this'\";\n" +
    "var message = '<b>第一条</b>' +\n  \"\\u7b2c\\u4e8c\\u6761\\x41\" + `\\u{4e09}`;\n",
  '/last.js': 'message = "旧公告"; message = "<p>新公告</p>";',
  '/none.js': 'var notice = "<p>no message here</p>";',
  '/hostile.js': HOSTILE,
  '/link.js': 'var message = "<a id=\\"out\\" href=\\"https://www.lanchuan-bank.example/\\">详情</a>";',
};

const suite = pageSuite(NOTICES);

async function notice(file) {
  const page = await suite.open({ settings: { ...LATER_RUN },
    data: { var_url: `${suite.bank.url}${file}` } });
  await waitText(page, '#check_text', '配置完成');
  return page;
}

const TEXTS = [
  ['/plain.js', '岚川银行网银助手已上线。'],
  ['/joined.js', '第一条第二条A三'],
  ['/last.js', '新公告'],
  ['/none.js', ''],
];
for (const [file, text] of TEXTS) {
  test(`notice ${file} shows "${text}"`, async () => {
    const page = await notice(file);
    assert.equal(await page.locator('#message').textContent(), text);
    await page.close();
  });
}

test('a hostile notice shows its text and runs none of it', async () => {
  const page = await notice('/hostile.js');
  await page.waitForTimeout(300);
  assert.match(await page.locator('#message').textContent(), /点此领奖安全提示/);
  await page.click('#bad', { force: true });
  await page.click('#tip', { force: true });
  await page.waitForTimeout(200);
  assert.deepEqual(await page.evaluate(() => [window.__fileRan, window.__ran]), [undefined, undefined]);
  const inside = await page.$eval('#message', (m) => ({
    scripts: m.querySelectorAll('script, style, iframe').length,
    handlers: [...m.querySelectorAll('*')].some((e) => [...e.attributes].some((a) => a.name.startsWith('on'))),
    href: m.querySelector('#bad').getAttribute('href'),
  }));
  assert.deepEqual(inside, { scripts: 0, handlers: false, href: null });
  assert.ok(await page.locator('#ui_title').isVisible(), 'the notice cannot restyle the page');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a notice link opens outside the assistant', async () => {
  const page = await notice('/link.js');
  assert.deepEqual(await page.$eval('#out', (a) => [a.getAttribute('target'), a.getAttribute('rel')]),
    ['_blank', 'noopener noreferrer']);
  await page.close();
});
