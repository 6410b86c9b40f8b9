// The page's file server: the right types, and nothing from outside its
// folder, whatever the path or a link inside the folder says.
'use strict';

const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { test, before, after } = require('node:test');

const { serve } = require('../../src/web/serve.js');

let dir, root, server, port;

// A raw request: the path goes out exactly as written (no client-side normalising).
function get(rawPath, method = 'GET') {
    return new Promise((resolve, reject) => {
        const req = http.request({ host: '127.0.0.1', port, path: rawPath, method }, (res) => {
            const chunks = [];
            res.on('data', (c) => chunks.push(c));
            res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'],
                                          body: Buffer.concat(chunks).toString() }));
        });
        req.on('error', reject);
        req.end();
    });
}

before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'jb-serve-'));
    root = path.join(dir, 'page');
    fs.mkdirSync(path.join(root, 'sub'), { recursive: true });
    fs.writeFileSync(path.join(root, 'index.html'), '<p>page</p>');
    fs.writeFileSync(path.join(root, 'juicebelt.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
    fs.writeFileSync(path.join(root, 'juicebelt.js'), '// js');
    fs.writeFileSync(path.join(root, 'sub', 'a b.txt'), 'spaced');
    fs.writeFileSync(path.join(dir, 'secret.txt'), 'outside');
    fs.mkdirSync(path.join(dir, 'elsewhere'));
    fs.writeFileSync(path.join(dir, 'elsewhere', 'x.txt'), 'outside too');
    fs.symlinkSync(path.join(dir, 'secret.txt'), path.join(root, 'link.txt'));
    fs.symlinkSync(path.join(dir, 'elsewhere'), path.join(root, 'linkdir'));
    fs.symlinkSync(path.join(root, 'index.html'), path.join(root, 'inner.html'));
    fs.writeFileSync(path.join(root, '.hidden'), 'hidden file');
    fs.mkdirSync(path.join(root, '.git'));
    fs.writeFileSync(path.join(root, '.git', 'config'), 'hidden folder');
    fs.writeFileSync(path.join(root, 'sub', '.env'), 'hidden in sub');
    fs.symlinkSync(path.join(root, '.hidden'), path.join(root, 'shown.txt'));
    server = await serve(root, 0);
    port = server.address().port;
});

after(() => {
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
});

test('the server listens on the loopback address only', () => {
    assert.strictEqual(server.address().address, '127.0.0.1');
});

test('files are served with their types, the folder with its index page', async () => {
    const cases = [
        ['/', 200, 'text/html; charset=utf-8', '<p>page</p>'],
        ['/index.html', 200, 'text/html; charset=utf-8', '<p>page</p>'],
        ['/juicebelt.wasm', 200, 'application/wasm', null],
        ['/juicebelt.js?v=2', 200, 'text/javascript; charset=utf-8', '// js'],
        ['/sub/a%20b.txt', 200, 'text/plain; charset=utf-8', 'spaced'],
        ['/inner.html', 200, 'text/html; charset=utf-8', '<p>page</p>'],  // a link that stays inside
    ];
    for (const [p, status, type, body] of cases) {
        const res = await get(p);
        assert.strictEqual(res.status, status, p);
        assert.strictEqual(res.type, type, p);
        if (body !== null) assert.strictEqual(res.body, body, p);
    }
});

test('paths that lead out of the folder are refused', async () => {
    const escapes = ['/../secret.txt', '/sub/../../secret.txt', '/%2e%2e/secret.txt', '/%2E%2E%2Fsecret.txt',
                     '/sub/..%2f..%2fsecret.txt', '/..%5csecret.txt', '/link.txt', '/linkdir/x.txt',
                     '/%00index.html', '/%zz', '//' + path.join(dir, 'secret.txt'), '/missing.html'];
    for (const p of escapes) {
        const res = await get(p);
        assert.strictEqual(res.status, 404, p);
        assert.ok(!res.body.includes('outside'), p);
    }
});

test('dotfiles and dot-folders are refused, by name and through a link', async () => {
    const hiddenPaths = ['/.hidden', '/%2ehidden', '/.git/config', '/.git/', '/%2Egit%2Fconfig', '/sub/.env',
                         '/sub/./.env', '/shown.txt'];
    for (const p of hiddenPaths) {
        const res = await get(p);
        assert.strictEqual(res.status, 404, p);
        assert.ok(!res.body.includes('hidden'), p);
    }
    assert.strictEqual((await get('/./index.html')).status, 200);  // a dot segment is no hidden name
});

test('only reading methods are answered', async () => {
    assert.strictEqual((await get('/index.html', 'POST')).status, 405);
    assert.strictEqual((await get('/index.html', 'HEAD')).status, 200);
});
