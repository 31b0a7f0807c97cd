// Rules of the page script checked by table: when a check or an update check
// is due, how versions are shown, and the detail texts the program sends.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { pageSuite, waitText, LATER_RUN } from './support/harness.mjs';

const suite = pageSuite();
let page;
before(async () => {
  page = await suite.open({ settings: { ...LATER_RUN } });
  await waitText(page, '#check_text', '配置完成');
});

const HOUR = 3600e3, DAY = 24 * HOUR;
const SCHEDULES = [
  { name: 'weekly, 6 days 23 hours ago', type: 'ScanRound', age: 6 * DAY + 23 * HOUR, period: 7, due: false },
  { name: 'weekly, 7 days ago', type: 'ScanRound', age: 7 * DAY + 60e3, period: 7, due: true },
  { name: 'weekly but manual', type: 'ScanRound', age: 40 * DAY, period: 7, manual: true, due: false },
  { name: 'daily, 23 hours ago', type: 'ScanRound', age: 23 * HOUR, period: 1, due: false },
  { name: 'daily, a day ago', type: 'ScanRound', age: DAY + 60e3, period: 1, due: true },
  { name: 'monthly, 29 days ago', type: 'ScanRound', age: 29 * DAY, period: 30, due: false },
  { name: 'monthly, 30 days ago', type: 'ScanRound', age: 30 * DAY + 60e3, period: 30, due: true },
  { name: 'an unknown period', type: 'ScanRound', age: 400 * DAY, period: 5, due: false },
  { name: 'a date with a weekday', type: 'ScanRound', text: '2020年1月2日星期四 9:05:00', period: 7, due: true },
  { name: 'a date that does not parse', type: 'ScanRound', text: '昨天', period: 1, due: false },
  { name: 'an empty date', type: 'ScanRound', text: '', period: 7, due: true },
  { name: 'no date stored', type: 'ScanRound', text: '无', period: 7, due: false },
  { name: 'updates weekly, 8 days ago', type: 'UpdateRound', age: 8 * DAY, period: 7, due: true },
  { name: 'updates manual', type: 'UpdateRound', age: 8 * DAY, period: 7, manual: true, due: false },
];

for (const c of SCHEDULES) {
  test(`needcheck: ${c.name}`, async () => {
    const due = await page.evaluate((c) => {
      const d = new Date(Date.now() - (c.age || 0));
      const text = c.text !== undefined ? c.text : `${d.getFullYear()}年${d.getMonth() + 1}月${d.getDate()}日 ` +
        `${d.getHours()}:${String(d.getMinutes()).padStart(2, '0')}:${String(d.getSeconds()).padStart(2, '0')}`;
      const scan = c.type === 'ScanRound';
      Object.assign(window.__settings, { [scan ? 'LastTime' : 'LastCheckUpdate']: text, [c.type]: c.period,
        [scan ? 'AutoScan' : 'AutoUpdate']: c.manual ? 1 : 0 });
      return needcheck(c.type);
    }, c);
    assert.equal(due, c.due);
  });
}

const VERSIONS = [
  ['ieversion', '9.0.8112.16421', 'IE9'], ['ieversion', '11.0.9600.16428', 'IE11'],
  ['ieversion', '4.0', 'IE4'], ['ieversion', '12.0', '12.0'], ['ieversion', undefined, '无'],
  ['sysversion', 'Windows 7 旗舰版 Service Pack 1', 'Windows 7'], ['sysversion', 'Windows 8.1 专业版', 'Windows 8'],
  ['sysversion', 'Windows Server 2008 R2', 'Windows 2008'], ['sysversion', 'Windows XP Professional', 'Windows XP'],
  ['sysversion', 'Debian GNU/Linux 12 (bookworm)', 'Debian GNU/Linux 12 (bookworm)'],
];
for (const [what, value, shown] of VERSIONS) {
  test(`version ${what} "${value}" is shown as "${shown}"`, async () => {
    const text = await page.evaluate(([what, value]) => {
      window.__FAKE_CONFIG__.versions = { [what]: value };
      show_versions();
      return document.getElementById(what === 'ieversion' ? 'ie' : 'sys').textContent;
    }, [what, value]);
    assert.equal(text, shown);
  });
}

test('detail texts: zone levels by index and entry states by 2 or "2"', async () => {
  const result = await page.evaluate(() => {
    setlvl(0, 3, 1); setlvl(1, 6, 0);
    sethostinfo(0, 2, 'a'); sethostinfo(1, '2', 'b'); sethostinfo(2, -2, 'c');
    setdnsinfo(0, 0, 'ebank', '10.0.0.1');
    setItemInfo('__proto__', 'name', 'x'); setItemInfo(0, '__proto__', 'x');
    return { lvl: lvl_info, host: host_info.map((h) => h.status), dns: dns_info[0],
      proto: Object.getPrototypeOf(item_info[0]) === Object.prototype };
  });
  assert.deepEqual(result.lvl, [{ val: 'Internet安全级别', status: '中' }, { val: '可信站点安全级别', status: '' }]);
  assert.deepEqual(result.host, ['正常', '正常', '不正常']);
  assert.deepEqual(result.dns, { val: 'ebank', status: '不正常', id: '10.0.0.1' });
  assert.ok(result.proto);
});
