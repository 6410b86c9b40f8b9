// A small static file server for the game's page, for playing and testing on
// this machine: it listens on the loopback address only and serves the files
// of one folder (default: the browser build's page folder, build/web/page).
//
// Rule a caller must know: nothing outside the folder is ever served - paths
// that climb out of it, and symbolic links that lead out of it, answer 404 -
// and nothing hidden inside it either: a dotfile or anything in a dot-folder
// (".git/", ".env") answers 404 too, by the URL and by the real path.
// The address goes to stdout as one line once the server listens.
//
// Usage: node src/web/serve.js [PORT] [FOLDER]   (PORT 0 or absent: any free port)
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.ico': 'image/x-icon',
    '.ttf': 'font/ttf',
    '.wav': 'audio/wav',
    '.txt': 'text/plain; charset=utf-8',
};

function usage(text) {
    process.stderr.write('serve: ' + text + '\nusage: node serve.js [PORT] [FOLDER]\n');
    process.exit(2);
}

function parsePort(text) {
    if (text === undefined) return 0;
    if (!/^[0-9]{1,5}$/.test(text) || Number(text) > 65535) usage('bad port "' + text + '" (0..65535)');
    return Number(text);
}

function inside(root, p) {
    return p === root || p.startsWith(root + path.sep);
}

// True when a name in the path (below root) starts with a dot: hidden files
// and folders are not part of the page.
function hidden(root, p) {
    return path.relative(root, p).split(path.sep).some((part) => part.startsWith('.'));
}

// The real path of the file the URL path names inside root, or null.
function resolve(root, urlPath) {
    let decoded;
    try {
        decoded = decodeURIComponent(urlPath);
    } catch (err) {
        return null;
    }
    if (decoded.includes('\0') || decoded.includes('\\')) return null;
    const parts = decoded.split('/');
    if (parts.some((part) => part === '..' || (part.startsWith('.') && part !== '.'))) return null;
    let candidate = path.resolve(root, '.' + path.posix.normalize('/' + decoded));
    if (!inside(root, candidate)) return null;
    let real;
    try {
        real = fs.realpathSync(candidate);
        if (!inside(root, real) || hidden(root, real)) return null;  // a link leading out, or to a hidden file
        if (fs.statSync(real).isDirectory()) {
            candidate = path.join(real, 'index.html');
            real = fs.realpathSync(candidate);
            if (!inside(root, real) || hidden(root, real)) return null;
        }
        if (!fs.statSync(real).isFile()) return null;
    } catch (err) {
        return null;
    }
    return real;
}

function answer(res, code, text) {
    res.writeHead(code, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(text + '\n');
}

function handler(root) {
    return (req, res) => {
        if (req.method !== 'GET' && req.method !== 'HEAD') {
            res.setHeader('Allow', 'GET, HEAD');
            answer(res, 405, 'method not allowed');
            return;
        }
        const urlPath = (req.url || '/').split(/[?#]/)[0];
        const file = urlPath.startsWith('/') ? resolve(root, urlPath) : null;
        if (file === null) {
            answer(res, 404, 'not found');
            return;
        }
        let size;
        try {
            size = fs.statSync(file).size;
        } catch (err) {
            answer(res, 404, 'not found');
            return;
        }
        res.writeHead(200, {
            'Content-Type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream',
            'Content-Length': size,
            // A page rebuilt while it is open is fetched anew on reload.
            'Cache-Control': 'no-store',
            'X-Content-Type-Options': 'nosniff',
            // Cross-origin isolation: the page loads only its own files, and
            // its timers get their fine resolution (the benchmark's frame times).
            'Cross-Origin-Opener-Policy': 'same-origin',
            'Cross-Origin-Embedder-Policy': 'require-corp',
        });
        if (req.method === 'HEAD') {
            res.end();
            return;
        }
        const stream = fs.createReadStream(file);
        stream.on('error', () => res.destroy());
        stream.pipe(res);
    };
}

// Starts serving `folder` on 127.0.0.1:`port`; resolves to the server once it listens.
function serve(folder, port) {
    const root = fs.realpathSync(path.resolve(folder));
    if (!fs.statSync(root).isDirectory()) throw new Error('not a folder: ' + folder);
    const server = http.createServer(handler(root));
    return new Promise((resolvePromise, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => {
            server.off('error', reject);
            resolvePromise(server);
        });
    });
}

function address(server) {
    return 'http://127.0.0.1:' + server.address().port + '/';
}

module.exports = { serve, address, resolve };

if (require.main === module) {
    const args = process.argv.slice(2);
    if (args.length > 2) usage('too many arguments');
    const port = parsePort(args[0]);
    const folder = args[1] !== undefined ? args[1] : path.join(__dirname, '..', '..', 'build', 'web', 'page');
    if (!fs.existsSync(folder)) usage('no folder "' + folder + '" (build the page first: scripts/build_web.sh)');
    serve(folder, port).then((server) => {
        process.stdout.write(address(server) + '\n');
        const stop = () => {
            server.close(() => process.exit(0));
            server.closeAllConnections();
        };
        process.on('SIGINT', stop);
        process.on('SIGTERM', stop);
    }, (err) => {
        process.stderr.write('serve: cannot listen on 127.0.0.1:' + port + ': ' + err.message + '\n');
        process.exit(1);
    });
}
