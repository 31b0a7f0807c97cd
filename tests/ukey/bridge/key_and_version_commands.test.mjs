// The versions, log-on start and key commands through the real bridge: the
// page host's test program over the real dispatcher, driven by chromium, in a
// sysroot holding the USB tree, the system's name and the substitute key.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { withHeadlessHost } from '../../pagehost/browser/harness.mjs';

let host;
let page;
withHeadlessHost((h, p) => { host = h; page = p; });

function write(relative, content) {
  const file = path.join(host.sysroot, relative);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, content);
}

// One root hub with the bank's key (96a1:0101) on its first port.
function plugUsbKey() {
  const hub = 'sys/devices/pci0000:00/0000:00:14.0/usb1';
  write(`${hub}/maxchild`, '2\n');
  write(`${hub}/bDeviceClass`, '09\n');
  write(`${hub}/1-1/idVendor`, '96a1\n');
  write(`${hub}/1-1/idProduct`, '0101\n');
  fs.mkdirSync(path.join(host.sysroot, 'sys/bus/usb/devices'), { recursive: true });
  fs.symlinkSync(`../../../../${hub}`, path.join(host.sysroot, 'sys/bus/usb/devices/usb1'));
}

// The substitute second-generation module answers with these keys.
function keys(tokens) {
  write('tokens/KRVBTS4100P11.DLL.json', JSON.stringify({ tokens }));
}

function asyncCall(...args) {
  return page.evaluate((args) => new Promise((resolve) => {
    external.asyncallc((result) => resolve(result), ...args);
  }), args);
}

test('get_version names the system and the page engine, and nothing for other names', async () => {
  write('etc/os-release', 'PRETTY_NAME="Testix 7 (lab)"\n');
  const seen = await page.evaluate(() => ({
    system: external.callc('get_version', 'sysversion', '无'),
    engine: external.callc(5, 'ieversion', '无'),
    capital: external.callc('get_version', 'IEversion', '无'),
    number: external.callc('get_version', 5),
  }));
  assert.match(seen.system, /^Testix 7 \(lab\) \(kernel [^)]+\)/);
  assert.match(seen.engine, /^WebKitGTK \d+\.\d+\.\d+$/);
  assert.equal(seen.capital, undefined);
  assert.equal(seen.number, undefined);
});

test('do_AutoStart writes and removes the tray companion\'s log-on entry', async () => {
  const entry = path.join(host.sysroot, 'home/user/.config/autostart/traywatch.desktop');
  assert.equal(await page.evaluate(() => external.callc('do_AutoStart', 1)), true);
  assert.match(fs.readFileSync(entry, 'utf8'), /\nExec=\S*\/traywatch \S+ 103 102 128 0\n/);
  assert.equal(await page.evaluate(() => external.callc('do_AutoStart', 0)), false);
  assert.equal(fs.existsSync(entry), false);
  assert.equal(await page.evaluate(() => external.callc('do_AutoStart', '1')), undefined);
});

test('is_key_connect finds a listed device in the USB tree', async () => {
  plugUsbKey();
  const seen = await page.evaluate(() => ({
    listed: external.callc('is_key_connect', '0x11112222|,0x96a10101', 0),
    other: external.callc('is_key_connect', '0x11112222', 0),
    empty: external.callc('is_key_connect', '', 0),
    wrongType: external.callc('is_key_connect', 5, 0),
  }));
  assert.deepEqual(seen, { listed: true, other: false, empty: false, wrongType: undefined });
});

test('getKeyInfo hands the key to setKeyInfo and answers true', async () => {
  keys([{ slot: 3, serial: 'QL2SERIAL42', pin_locked: true }]);
  await page.evaluate(() => {
    window.keyInfo = [];
    window.setKeyInfo = function (...args) { window.keyInfo.push(args); };
  });
  assert.equal(await asyncCall('getKeyInfo'), true);
  assert.deepEqual(await page.evaluate(() => window.keyInfo),
    [['QL2', true, false, false, false, 'QL2SERIAL42']]);
  assert.equal(await asyncCall('key_connect', '无'), true);
});

test('two keys are no key: getKeyInfo answers false without calling the page', async () => {
  keys([{ slot: 1, serial: 'A' }, { slot: 2, serial: 'B' }]);
  await page.evaluate(() => {
    window.keyInfo = [];
    window.setKeyInfo = function (...args) { window.keyInfo.push(args); };
  });
  assert.equal(await asyncCall('getKeyInfo'), false);
  assert.deepEqual(await page.evaluate(() => window.keyInfo), []);
  assert.equal(await asyncCall('key_connect'), false);
});
