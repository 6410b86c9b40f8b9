// The page's font is cut down at build time to the characters the game can
// show: every character the game drew - on the main page, its settings
// panel, a level run at speed and its result - has its glyph in the packed
// font, and so has every character of the asset tree's texts.
'use strict';

const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { test, before, after } = require('node:test');

const { Harness, Touch, waitStatus } = require('./harness.js');

const h = new Harness();
const TIMEOUT = { timeout: 180000 };
const ROOT = path.resolve(__dirname, '..', '..');
const FONT = path.join(process.env.JB_WEB_BUILD_DIR || path.join(ROOT, 'build', 'web'), 'font', 'ui-font-subset.ttf');
const SETTINGS = { x: 914, y: 140 };

before(() => h.start());
after(() => h.stop());

// The code points the font maps, read with Debian's fontTools.
function fontCodePoints(file) {
    const out = execFileSync('/usr/bin/python3', ['-c',
        'import json, sys\nfrom fontTools.ttLib import TTFont\nprint(json.dumps(sorted(TTFont(sys.argv[1]).getBestCmap())))',
        file], { encoding: 'utf8' });
    return new Set(JSON.parse(out));
}

function missing(font, codes) {
    return [...codes].filter((c) => c > 0x20 && !font.has(c)).map((c) => 'U+' + c.toString(16).toUpperCase());
}

// Starts collecting the code points of every glyph the page's frames draw.
async function collectGlyphs(page) {
    await page.evaluate(() => {
        window.jbGlyphs = new Set();
        setInterval(() => {
            if (!window.juicebelt || !window.juicebelt.ready) return;  // no program to read yet
            const ptr = Module._jb_draw_data(), n = Module._jb_draw_floats();
            if (!ptr || n < 16) return;
            const f = Module.HEAPF32.subarray(ptr >> 2, (ptr >> 2) + n);
            const base = 16 + f[1] * 32;
            for (let i = 0; i < f[2]; ++i) window.jbGlyphs.add(f[base + i * 4]);
        }, 50);
    });
}

test('every character the game draws and every asset text has its glyph in the page\'s font', TIMEOUT, async () => {
    const font = fontCodePoints(FONT);
    assert.ok(font.size > 150 && font.size < 1000, 'a subset: ' + font.size + ' characters');

    const texts = new Set();
    const walk = (v) => {
        if (typeof v === 'string') for (const ch of v) texts.add(ch.codePointAt(0));
        else if (v && typeof v === 'object') Object.entries(v).forEach(([k, x]) => { walk(k); walk(x); });
    };
    const assets = path.join(ROOT, 'assets');
    for (const file of fs.readdirSync(assets, { recursive: true })) {
        if (file.endsWith('.json')) walk(JSON.parse(fs.readFileSync(path.join(assets, file), 'utf8')));
        if (file.endsWith('.xml')) {
            // Element texts and attribute values: everything outside the markup's names.
            const xml = fs.readFileSync(path.join(assets, file), 'utf8').replace(/<[?!\/]?[\w:.-]+|\/?>|[\w:.-]+=/g, '');
            for (const ch of xml) texts.add(ch.codePointAt(0));
        }
    }
    assert.deepStrictEqual(missing(font, texts), [], 'asset texts');

    const { page, errors, context } = await h.open('autoplay=1&levels=1&speed=16');
    await collectGlyphs(page);
    await waitStatus(page, (s) => s.levelsWon >= 1 && s.autoplayDone, 150000);
    await waitStatus(page, (s) => s.screen === 'main', 30000);
    await new Touch(page).tap(SETTINGS.x, SETTINGS.y);
    await waitStatus(page, (s) => s.screen === 'settings');
    await page.waitForTimeout(300);
    const drawn = new Set(await page.evaluate(() => [...window.jbGlyphs]));
    assert.ok(drawn.size > 30, 'glyphs drawn: ' + drawn.size);
    assert.deepStrictEqual(missing(font, drawn), [], 'characters the game drew');
    assert.deepStrictEqual(errors, []);
    await context.close();
});
