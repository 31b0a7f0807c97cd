// The sample bank's server: serves the configuration, the notice file, the
// installers and a few web pages of the sample bank on 127.0.0.1.
//
//   node server.mjs [--port N]    serve; prints "SAMPLE_BANK <base address>"
//   node server.mjs --config BASE print the configuration for that base
//
// The configuration is made from item.xml.in each time the server starts:
// the digests of the installers are computed then, so they always match the
// files served. Like a real bank's server it sends no cross-origin headers.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import crypto from 'node:crypto';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.join(here, 'site');

function digest(kind, file) {
  const bytes = fs.readFileSync(path.join(site, 'download', file));
  return crypto.createHash(kind).update(bytes).digest('hex');
}

export function renderConfig(base) {
  const template = fs.readFileSync(path.join(here, 'item.xml.in'), 'utf8');
  return template
    .replaceAll('@BASE@', base)
    .replace(/@(MD5|SHA1):([^@/]+)@/g, (_, kind, file) => digest(kind.toLowerCase(), file));
}

const TYPES = { '.xml': 'text/xml; charset=utf-8', '.js': 'application/javascript; charset=utf-8',
  '.html': 'text/html; charset=utf-8', '.sh': 'application/octet-stream' };

// Maps a request path to a file of the site; null for anything else.
function siteFile(pathname) {
  const routes = [['/ocx/download/', 'download'], ['/ocx/', '.'], ['/pages/', 'pages']];
  for (const [prefix, folder] of routes) {
    if (!pathname.startsWith(prefix)) continue;
    const name = pathname.slice(prefix.length);
    if (!/^[A-Za-z0-9._-]+$/.test(name) || name.startsWith('.')) return null;
    const file = path.join(site, folder, name);
    return fs.existsSync(file) && fs.statSync(file).isFile() ? file : null;
  }
  return null;
}

export function startSampleBank(port = 0) {
  return new Promise((resolve, reject) => {
    let config = '';
    const requests = [];
    const server = http.createServer((req, res) => {
      const pathname = new URL(req.url, 'http://x').pathname;
      requests.push(pathname);
      if (pathname === '/ocx/download/item.xml') {
        res.writeHead(200, { 'Content-Type': TYPES['.xml'] });
        res.end(config);
        return;
      }
      const file = siteFile(pathname === '/' ? '/pages/index.html' : pathname);
      if (!file) { res.writeHead(404); res.end(); return; }
      const body = fs.readFileSync(file);
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': body.length });
      res.end(body);
    });
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const base = `http://127.0.0.1:${server.address().port}/`;
      config = renderConfig(base);
      resolve({ base, configUrl: `${base}ocx/download/item.xml`, requests,
        close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }) });
    });
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const args = process.argv.slice(2);
  if (args[0] === '--config') {
    process.stdout.write(renderConfig(args[1] || 'http://127.0.0.1/'));
  } else {
    const port = args[0] === '--port' ? Number(args[1]) : 0;
    const bank = await startSampleBank(port);
    console.log(`SAMPLE_BANK ${bank.base}`);
    const stop = () => bank.close().then(() => process.exit(0));
    process.on('SIGTERM', stop);
    process.on('SIGINT', stop);
  }
}
