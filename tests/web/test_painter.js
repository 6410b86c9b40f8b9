// The painter's pure parts, in node (painter.js loaded with a bare window
// object): its reading of a PNG's header, whether the picture can hold any
// transparency (a picture judged opaque by mistake would have its scaled
// copy drawn with black where it is transparent; one judged transparent by
// mistake is only drawn a little slower); the frame budget that tells
// when a run's frames lag, so the backing store steps down; and the WebGL
// painter's glyph atlas packing (no two glyphs may share a texel), the
// rectangles of it uploaded, where a glyph's pen lands, the sizes glyphs are
// rasterised at and the scissor of a clip; and the reading of a wire list's
// header that both painters share (a list cut short is never read past its end).
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { test } = require('node:test');

const PAGE = path.join(__dirname, '..', '..', 'src', 'web', 'page');

function loadPainter() {
    const window = {};
    vm.runInNewContext(fs.readFileSync(path.join(PAGE, 'painter.js'), 'utf8'), { window });
    return window.JuicebeltPainter;
}

// A value from the painter's context as one of this one (objects and arrays
// made there have that context's prototypes, which deepStrictEqual tells apart).
const plain = (v) => JSON.parse(JSON.stringify(v));

// The WebGL painter's pure parts (it loads on top of painter.js).
function loadGlPainter() {
    const window = {};
    const context = vm.createContext({ window });
    for (const file of ['painter.js', 'gl_painter.js']) {
        vm.runInContext(fs.readFileSync(path.join(PAGE, file), 'utf8'), context);
    }
    return window.JuicebeltGlPainter;
}

// A PNG's bytes as far as the reader looks: the signature, IHDR with the
// colour type, then the named chunks (CRCs left zero: not checked).
function png(colourType, chunks) {
    const parts = [Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])];
    const chunk = (name, data) => {
        const head = Buffer.alloc(8);
        head.writeUInt32BE(data.length, 0);
        head.write(name, 4, 'latin1');
        parts.push(head, data, Buffer.alloc(4));
    };
    const ihdr = Buffer.alloc(13);
    ihdr.writeUInt32BE(4, 0);
    ihdr.writeUInt32BE(4, 4);
    ihdr[8] = 8;
    ihdr[9] = colourType;
    chunk('IHDR', ihdr);
    for (const [name, size] of chunks) chunk(name, Buffer.alloc(size));
    return new Uint8Array(Buffer.concat(parts));
}

test('a picture is opaque only when its colour type and chunks allow no transparency', () => {
    const pngOpaque = loadPainter().pngOpaque;
    const cases = [
        ['palette', png(3, [['PLTE', 12], ['IDAT', 20], ['IEND', 0]]), true],
        ['RGB', png(2, [['IDAT', 20], ['IEND', 0]]), true],
        ['grey', png(0, [['IDAT', 20]]), true],
        ['palette with tRNS', png(3, [['PLTE', 12], ['tRNS', 4], ['IDAT', 20]]), false],
        ['RGB with tRNS', png(2, [['tRNS', 6], ['IDAT', 20]]), false],
        ['RGBA', png(6, [['IDAT', 20]]), false],
        ['grey and alpha', png(4, [['IDAT', 20]]), false],
        ['tRNS after a long chunk', png(3, [['PLTE', 768], ['tEXt', 300], ['tRNS', 1], ['IDAT', 20]]), false],
        ['cut off before its image data', png(3, [['PLTE', 12]]).slice(0, 45), false],
        ['not a PNG', new Uint8Array(64).fill(0x41), false],
        ['too short', new Uint8Array(10), false],
    ];
    for (const [name, bytes, want] of cases) assert.strictEqual(pngOpaque(bytes), want, name);
});

test('the frame budget asks for a step down only after a window with more than half its frames late', () => {
    const FrameBudget = loadPainter().FrameBudget;
    const late = 20, onTime = 8;
    const cases = [
        ['every frame on time', Array(10).fill(onTime), []],
        ['every frame late: at the end of each window', Array(20).fill(late), [9, 19]],
        ['exactly half late', [...Array(5).fill(late), ...Array(5).fill(onTime)], []],
        ['six of ten late', [...Array(4).fill(onTime), ...Array(6).fill(late)], [9]],
        ['late frames split over two windows', [...Array(5).fill(onTime), ...Array(10).fill(late), ...Array(5).fill(onTime)], []],
        ['the budget itself is on time', Array(10).fill(14), []],
    ];
    for (const [name, frames, want] of cases) {
        const budget = new FrameBudget(10, 14);
        const asked = [];
        frames.forEach((ms, i) => {
            if (budget.add(ms)) asked.push(i);
        });
        assert.deepStrictEqual(asked, want, name);
    }
    // A reset drops the window under way: nine late frames, a reset, nine more ask nothing.
    const budget = new FrameBudget(10, 14);
    const asked = [];
    for (let i = 0; i < 9; ++i) asked.push(budget.add(late));
    budget.reset();
    for (let i = 0; i < 9; ++i) asked.push(budget.add(late));
    assert.ok(asked.every((a) => a === false));
});

test('the atlas packer never overlaps two rectangles and says when the atlas is full', () => {
    const { ShelfPacker } = loadGlPainter();
    const overlap = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    // [name, atlas side, rectangles [w, h], how many of them fit]
    const cases = [
        ['like heights fill rows', 64, Array(16).fill([16, 16]), 16],
        ['one more than fits', 64, Array(17).fill([16, 16]), 16],
        ['mixed heights', 100, [[30, 20], [30, 18], [30, 10], [40, 30], [30, 9], [99, 5], [20, 20], [60, 20]], 8],
        ['a rectangle wider than the atlas', 32, [[33, 4]], 0],
        ['a rectangle taller than the atlas', 32, [[4, 33]], 0],
        ['empty rectangles', 32, [[0, 4], [4, 0]], 0],
        ['a full row moves to the next', 40, [[30, 10], [30, 10], [30, 10], [30, 10], [30, 10]], 4],
    ];
    for (const [name, side, rects, fitting] of cases) {
        const packer = new ShelfPacker(side, side);
        const placed = [];
        for (const [w, h] of rects) {
            const at = packer.place(w, h);
            if (at === null) continue;
            const r = { x: at.x, y: at.y, w, h };
            const inside = r.x >= 0 && r.y >= 0 && r.x + w <= side && r.y + h <= side;
            assert.ok(inside, name + ': inside ' + JSON.stringify(r));
            for (const other of placed) assert.ok(!overlap(r, other), name + ': ' + JSON.stringify([r, other]));
            placed.push(r);
        }
        assert.strictEqual(placed.length, fitting, name);
    }
    // After reset() the whole atlas is free again.
    const packer = new ShelfPacker(32, 32);
    while (packer.place(16, 16) !== null);
    packer.reset();
    assert.deepStrictEqual(plain(packer.place(32, 32)), { x: 0, y: 0 });
});

test('the uploaded rectangles cover every glyph cell, merged along a row', () => {
    const { addDirty } = loadGlPainter();
    // [name, cells [x, y, w, h], rectangles wanted]
    const cases = [
        ['one cell', [[0, 0, 5, 6]], [[0, 0, 5, 6]]],
        ['side by side on a row', [[0, 10, 5, 6], [5, 10, 4, 6], [9, 10, 7, 5]], [[0, 10, 16, 6]]],
        ['a gap between them', [[0, 10, 5, 6], [6, 10, 4, 6]], [[0, 10, 5, 6], [6, 10, 4, 6]]],
        ['another row', [[0, 0, 5, 6], [0, 6, 5, 6]], [[0, 0, 5, 6], [0, 6, 5, 6]]],
        ['back to an earlier row', [[0, 0, 5, 6], [0, 6, 5, 6], [5, 0, 5, 6]],
         [[0, 0, 5, 6], [0, 6, 5, 6], [5, 0, 5, 6]]],
        ['a taller cell grows the rectangle', [[0, 0, 5, 4], [5, 0, 5, 6]], [[0, 0, 10, 6]]],
    ];
    for (const [name, cells, want] of cases) {
        const list = [];
        for (const [x, y, w, h] of cells) addDirty(list, x, y, w, h);
        assert.deepStrictEqual(list.map((r) => [r.x, r.y, r.w, r.h]), want, name);
    }
});

test('a glyph\'s pen lands on a whole pixel and a quarter-pixel step, its baseline on a whole pixel', () => {
    const { penCell } = loadGlPainter();
    // [x, y, {x, step, y}]
    const cases = [
        [10, 20, { x: 10, step: 0, y: 20 }],
        [10.25, 20.4, { x: 10, step: 1, y: 20 }],
        [10.5, 20.5, { x: 10, step: 2, y: 21 }],
        [10.74, 19.6, { x: 10, step: 3, y: 20 }],
        [10.9, 0, { x: 11, step: 0, y: 0 }],  // rounds up to the next whole pixel, not to step 4
        [-0.3, -2.2, { x: -1, step: 3, y: -2 }],
    ];
    for (const [x, y, want] of cases) assert.deepStrictEqual(plain(penCell(x, y)), want, x + ',' + y);
});

test('glyphs are rasterised at quarter pixels once a size holds, at a few steps while it changes', () => {
    const { atlasSize } = loadGlPainter();
    assert.strictEqual(atlasSize(31.13, true), 31.25);
    assert.strictEqual(atlasSize(31.1, true), 31);
    assert.strictEqual(atlasSize(0.01, true), 0.25);
    // A text growing from 20 to 40 pixels over 60 frames uses 9 stepped sizes, each within 5 % of the size drawn.
    const used = new Set();
    for (let i = 0; i <= 60; ++i) {
        const size = 20 + (20 * i) / 60, raster = atlasSize(size, false);
        assert.ok(Math.abs(raster / size - 1) < 0.05, size + ' -> ' + raster);
        used.add(raster);
    }
    assert.strictEqual(used.size, 9);
});

test('a clip\'s scissor keeps the pixels inside both it and the screen, counted from the bottom', () => {
    const { scissorOf } = loadGlPainter();
    const screen = { x0: 0, y0: 10, x1: 100, y1: 190 };  // a 100 x 200 canvas with bars 10 high
    // [name, clip, scissor]
    const cases = [
        ['no clip: the screen', null, [0, 10, 100, 180]],
        ['inside', { x0: 10, y0: 20, x1: 30, y1: 60 }, [10, 140, 20, 40]],
        ['over the bottom bar', { x0: 10, y0: 150, x1: 30, y1: 250 }, [10, 10, 20, 40]],
        ['over the left edge', { x0: -5, y0: 20, x1: 5, y1: 30 }, [0, 170, 5, 10]],
        ['outside', { x0: 10, y0: 195, x1: 30, y1: 199 }, null],
        ['empty', { x0: 10, y0: 20, x1: 10, y1: 30 }, null],
    ];
    for (const [name, clip, want] of cases) assert.deepStrictEqual(plain(scissorOf(200, screen, clip)), want, name);
});

test('a wire list is read only when its version, logical size and counts fit its length', () => {
    const Painter = loadPainter();
    // A header, then C commands of 32 floats, G glyphs of 4, V vertices of 2, K clips of 4.
    const list = (version, C, G, V, K, lw, lh, extra = 0) => {
        const f = new Float32Array(16 + C * 32 + G * 4 + V * 2 + K * 4 + extra);
        f.set([version, C, G, V, K, lw, lh]);
        return f;
    };
    // [name, list, bases wanted or null]
    const cases = [
        ['empty', new Float32Array(0), null],
        ['a header cut short', new Float32Array(15).fill(1), null],
        ['another version', list(2, 1, 0, 0, 0, 1080, 1920), null],
        ['no logical width', list(1, 1, 0, 0, 0, 0, 1920), null],
        ['a logical height that is not a number', list(1, 1, 0, 0, 0, 1080, NaN), null],
        ['counts past its end', list(1, 2, 3, 4, 1, 1080, 1920, -4), null],
        ['a good list', list(1, 2, 3, 4, 1, 1080, 1920), { glyphBase: 80, vertexBase: 92, clipBase: 100 }],
        ['a good list with room after it', list(1, 1, 0, 0, 0, 1080, 1920, 64), { glyphBase: 48, vertexBase: 48,
                                                                                   clipBase: 48 }],
    ];
    for (const [name, f, want] of cases) {
        const p = Object.create(Painter.prototype);
        const got = p.placeList(f, 540, 960);
        if (want === null) {
            assert.strictEqual(got, null, name);
        } else {
            const bases = { glyphBase: got.glyphBase, vertexBase: got.vertexBase, clipBase: got.clipBase };
            assert.deepStrictEqual(bases, want, name);
            assert.strictEqual(p.scale, 0.5, name);  // 1080 x 1920 into 540 x 960
        }
    }
});

test('WebGL renderers that draw on the CPU are told from graphics processors by their names', () => {
    const { softwareRenderer } = loadGlPainter();
    const cases = [
        ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', true],
        ['Google SwiftShader', true],
        ['llvmpipe (LLVM 15.0.6, 256 bits)', true],
        ['softpipe', true],
        ['Microsoft Basic Render Driver (Software Rasterizer)', true],
        ['Adreno (TM) 618', false],
        ['Mali-G57 MC2', false],
        ['ANGLE (Intel, Mesa Intel(R) UHD Graphics 620 (KBL GT2), OpenGL 4.6)', false],
        ['Apple GPU', false],
        ['WebKit WebGL', false],  // a masked name: taken as a GPU
        ['', false],
    ];
    for (const [name, want] of cases) assert.strictEqual(softwareRenderer(name), want, name);
});
