// The painter's pure parts, in node (painter.js loaded with a bare window
// object): its reading of a PNG's header, whether the picture can hold any
// transparency (a picture judged opaque by mistake would have its scaled
// copy drawn with black where it is transparent; one judged transparent by
// mistake is only drawn a little slower); and the frame budget that tells
// when a run's frames lag, so the backing store steps down.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { test } = require('node:test');

function loadPainter() {
    const window = {};
    vm.runInNewContext(fs.readFileSync(path.join(__dirname, '..', '..', 'src', 'web', 'page', 'painter.js'), 'utf8'),
                       { window });
    return window.JuicebeltPainter;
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
