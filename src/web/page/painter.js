// The page's painter: draws the program's draw list (its Float32Array wire
// copy, layout below) on a 2D canvas, the way the desktop painter draws it on
// an SDL renderer: the logical screen (1080 wide, 1920 to 2520 high, the
// shape of the canvas) scaled uniformly into the
// canvas's backing store and centred, black bars beside it (nothing is drawn
// on them), commands in array
// order (painter's order), clips as rectangles of whole pixels.
//
// Rule a caller must know: draw() reads the wire copy at once and keeps no
// view of it (it is valid only until the program's next frame); textures and
// fonts are read from the program's file system once per id, in the
// background, and a sprite whose texture is still loading is skipped.
//
// Wire layout: a 16-float header [version 1, commands C, glyphs G, vertices V,
// clips K, logical width, logical height, clear r, g, b, a, 5 reserved], then
// C commands of 32 floats, G glyphs of 4 (code point, pen x, pen y, advance),
// V vertices of 2, K clips of 4 (x, y, width, height). Command floats: kind,
// shape, clip, r, g, b, a, quad (bottom-left, bottom-right, top-right,
// top-left; 8), uv of the same corners (8), radius, texture id, font id, font
// size, ascent, descent, first, count, 0.
'use strict';

(function () {
    const HEADER = 16, COMMAND = 32, GLYPH = 4, VERTEX = 2, CLIP = 4;
    const KIND_SHAPE = 0, KIND_POLYGON = 1, KIND_SPRITE = 2, KIND_TEXT = 3;
    const SHAPE_ROUNDED = 1, SHAPE_ELLIPSE = 2;
    // Tinted copies of textures, made per (texture, colour); past this many
    // the cache starts again (a tint animated by a tween makes one a frame).
    const MAX_TINTED = 256;
    const MAX_BACKING_RATIO = 2;
    // The ratios a page that cannot keep its frame rate steps down to, in turn.
    const BACKING_STEPS = [1.5, 1];
    // A sprite that covers at least this many backing pixels, drawn upright
    // at another size than its picture, is drawn from a copy already scaled
    // to that size: the canvas then copies its pixels instead of filtering
    // the picture every frame (the sky, stretched over the whole screen, was
    // most of a throttled frame's raster time). A sprite that keeps changing
    // size is rescaled at most once per RESCALE_FRAMES frames; between, it
    // is drawn filtered as before.
    const SCALED_MIN_PIXELS = 65536;
    const MAX_SCALED = 8;
    const RESCALE_FRAMES = 30;

    function channel(f) {
        return Math.round(Math.min(1, Math.max(0, f)) * 255);
    }
    function cssColour(r, g, b, a) {
        return 'rgba(' + channel(r) + ',' + channel(g) + ',' + channel(b) + ',' + Math.min(1, Math.max(0, a)) + ')';
    }
    function isBlank(cp) {
        return cp === 0x20 || cp === 0x09 || cp === 0x3000 || cp === 0xA0 || cp === 0x0A;
    }
    // True when PNG bytes can hold no transparency: grey, RGB or palette
    // pixels (colour types 0, 2, 3) and no tRNS chunk before the image data.
    // A scaled copy of such a picture is made opaque, which the canvas then
    // copies instead of blending.
    function pngOpaque(bytes) {
        if (bytes.length < 33 || bytes[12] !== 0x49 || bytes[13] !== 0x48 || bytes[14] !== 0x44 || bytes[15] !== 0x52) {
            return false;  // no IHDR first: not a PNG this reads
        }
        const colourType = bytes[25];
        if (colourType !== 0 && colourType !== 2 && colourType !== 3) return false;
        const type = (at) => String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
        for (let at = 8; at + 8 <= bytes.length;) {
            const length = ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;
            const name = type(at + 4);
            if (name === 'tRNS') return false;
            if (name === 'IDAT' || name === 'IEND') return true;
            at += 12 + length;
        }
        return false;  // cut short: say nothing of it
    }
    function newCanvas(w, h) {
        if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(w, h);
        const c = document.createElement('canvas');
        c.width = w;
        c.height = h;
        return c;
    }

    // `files` reaches the program: texturePath(id), fontPath(id) (strings, ''
    // when unknown), readFile(path) (a Uint8Array; throws when it cannot),
    // error(text) (one error line).
    // Throws when the canvas gives no 2D context (it already holds another kind).
    function Painter(canvas, files) {
        const ctx = canvas.getContext('2d', { alpha: false });
        if (ctx === null) throw new Error('the canvas has no 2D context');
        this.kind = '2d';
        this.ctx = ctx;
        initState(this, canvas, files);
    }

    // What both painters keep: the canvas, the program's files, the textures
    // and fonts read from them, the backing-store cap and the last frame's
    // letterbox (Painter here, GlPainter in gl_painter.js).
    function initState(p, canvas, files) {
        p.canvas = canvas;
        p.files = files;
        p.textures = new Map();  // id -> {bitmap, failed, opaque}
        p.fonts = new Map();     // id -> {family, loading}
        p.tinted = new Map();    // "id:r,g,b" -> canvas
        p.scaled = new Map();    // "id:r,g,b:source rect" -> {canvas, width, height, made}
        p.backingCap = MAX_BACKING_RATIO;  // lowered by lowerBackingRatio()
        p.frameCount = 0;
        p.logicalWidth = 1080;  // the last drawn list's logical screen
        p.logicalHeight = 1920;
        p.scale = 1;
        p.offsetX = 0;
        p.offsetY = 0;
        p.placeholder = null;
    }

    // Textures and fonts asked for but not yet usable: 0 once every one the
    // frames drew so far is decoded (or failed and drawn as its stand-in).
    Painter.prototype.pending = function () {
        let n = 0;
        for (const t of this.textures.values()) n += t.bitmap === null && !t.failed ? 1 : 0;
        for (const font of this.fonts.values()) n += font.loading ? 1 : 0;
        return n;
    };

    // Logical point of the draw list -> CSS pixel of the canvas, and back,
    // for the last drawn frame's letterbox (pointer input goes through this).
    Painter.prototype.cssToLogical = function (cssX, cssY) {
        const dpr = this.canvas.width / Math.max(1, this.canvas.clientWidth);
        return { x: (cssX * dpr - this.offsetX) / this.scale, y: (cssY * dpr - this.offsetY) / this.scale };
    };
    Painter.prototype.logicalToCss = function (x, y) {
        const dpr = this.canvas.width / Math.max(1, this.canvas.clientWidth);
        return { x: (this.offsetX + x * this.scale) / dpr, y: (this.offsetY + y * this.scale) / dpr };
    };

    // Backing store = CSS size x the device pixel ratio capped at
    // MAX_BACKING_RATIO (or the lower cap lowerBackingRatio() set). The
    // canvas is rasterised and copied on the page's thread every frame and
    // that cost grows with its pixels: a phone's 3 device pixels per CSS
    // pixel (1170 x 2532) took most of a throttled frame, while 2 (780 x
    // 1688, the screen's own 1080 x 1920 near 1:1) still looks sharp.
    Painter.prototype.fitCanvas = function () {
        const dpr = this.backingRatio();
        const w = Math.max(1, Math.round(this.canvas.clientWidth * dpr));
        const h = Math.max(1, Math.round(this.canvas.clientHeight * dpr));
        if (this.canvas.width !== w || this.canvas.height !== h) {
            this.canvas.width = w;
            this.canvas.height = h;
        }
    };

    // Backing pixels per CSS pixel the canvas is given.
    Painter.prototype.backingRatio = function () {
        return Math.min(window.devicePixelRatio || 1, this.backingCap);
    };

    // Steps the backing store down to the next of BACKING_STEPS below the
    // ratio in use (the canvas takes it at the next frame); false when it is
    // already at the last step or the device's own ratio is lower.
    Painter.prototype.lowerBackingRatio = function () {
        const now = this.backingRatio();
        for (const step of BACKING_STEPS) {
            if (step < now) {
                this.backingCap = step;
                return true;
            }
        }
        return false;
    };

    // Tells from frames' busy times when a page does not keep its frame rate:
    // add() takes one frame's milliseconds of work (the program, the painting
    // and the browser's raster and copy of the canvas) and answers true once
    // a window of `frames` frames in a row is done in which more than half
    // went over `budgetMs`; every window starts afresh. reset() drops the
    // window under way (a pause, another screen).
    function FrameBudget(frames, budgetMs) {
        this.frames = frames;
        this.budgetMs = budgetMs;
        this.count = 0;
        this.over = 0;
    }
    FrameBudget.prototype.add = function (busyMs) {
        ++this.count;
        if (busyMs > this.budgetMs) ++this.over;
        if (this.count < this.frames) return false;
        const slow = this.over * 2 > this.count;
        this.reset();
        return slow;
    };
    FrameBudget.prototype.reset = function () {
        this.count = 0;
        this.over = 0;
    };

    Painter.prototype.draw = function (f) {
        const ctx = this.ctx;
        ++this.frameCount;
        this.fitCanvas();
        const w = this.canvas.width, h = this.canvas.height;
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.globalAlpha = 1;
        ctx.fillStyle = '#000';
        const list = this.placeList(f, w, h);
        if (list === null) {
            ctx.fillRect(0, 0, w, h);
            return false;
        }
        const { C, G, V, K, glyphBase, vertexBase, clipBase } = list;
        const lw = this.logicalWidth, lh = this.logicalHeight, s = this.scale;
        // Black on the bars only: every pixel filled is paid for each frame.
        this.fillBars(w, h, lw * s, lh * s);
        ctx.fillStyle = cssColour(f[7], f[8], f[9], 1);
        ctx.fillRect(this.offsetX, this.offsetY, lw * s, lh * s);
        // Scene shapes reach past the logical screen (the sky, the hills):
        // the bars stay black.
        ctx.save();
        ctx.beginPath();
        ctx.rect(this.offsetX, this.offsetY, lw * s, lh * s);
        ctx.clip();
        ctx.imageSmoothingEnabled = true;
        ctx.imageSmoothingQuality = 'medium';

        let clip = 0, clipEmpty = false;
        for (let i = 0; i < C; ++i) {
            const c = HEADER + i * COMMAND;
            const cmdClip = f[c + 2];
            if (cmdClip !== clip) {
                if (clip !== 0 && !clipEmpty) ctx.restore();
                clip = cmdClip;
                clipEmpty = false;
                if (clip > 0 && clip <= K) clipEmpty = !this.applyClip(f, clipBase + (clip - 1) * CLIP);
            }
            if (clipEmpty || !(f[c + 6] > 0)) continue;
            switch (f[c]) {
                case KIND_SHAPE: this.drawShape(f, c); break;
                case KIND_POLYGON: this.drawPolygon(f, c, vertexBase, V); break;
                case KIND_SPRITE: this.drawSprite(f, c); break;
                case KIND_TEXT: this.drawText(f, c, glyphBase, G); break;
                default: break;
            }
        }
        if (clip !== 0 && !clipEmpty) ctx.restore();
        ctx.restore();
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.globalAlpha = 1;
        return true;
    };

    // The wire list's counts and where its parts start, or null when it is
    // not one this reads (another version, cut short, no logical size); for
    // a good one, the letterbox that fits its logical screen into the
    // backing store (w x h) becomes this frame's (scale and offsets).
    Painter.prototype.placeList = function (f, w, h) {
        if (f.length < HEADER || f[0] !== 1) return null;
        const C = f[1], G = f[2], V = f[3], K = f[4], lw = f[5], lh = f[6];
        const glyphBase = HEADER + C * COMMAND, vertexBase = glyphBase + G * GLYPH, clipBase = vertexBase + V * VERTEX;
        if (!(lw > 0) || !(lh > 0) || clipBase + K * CLIP > f.length) return null;
        const s = Math.min(w / lw, h / lh);
        this.logicalWidth = lw;
        this.logicalHeight = lh;
        this.scale = s;
        this.offsetX = (w - lw * s) * 0.5;
        this.offsetY = (h - lh * s) * 0.5;
        return { C, G, V, K, glyphBase, vertexBase, clipBase };
    };

    // The canvas outside the screen's rectangle (w x h backing pixels, the
    // screen sw x sh centred in it), in the current fill style.
    Painter.prototype.fillBars = function (w, h, sw, sh) {
        const ctx = this.ctx, x0 = Math.floor(this.offsetX), y0 = Math.floor(this.offsetY);
        const x1 = Math.ceil(this.offsetX + sw), y1 = Math.ceil(this.offsetY + sh);
        if (y0 > 0) ctx.fillRect(0, 0, w, y0);
        if (y1 < h) ctx.fillRect(0, y1, w, h - y1);
        if (x0 > 0) ctx.fillRect(0, y0, x0, y1 - y0);
        if (x1 < w) ctx.fillRect(x1, y0, w - x1, y1 - y0);
    };

    // Whole backing pixels whose centres lie inside the clip; false when none.
    Painter.prototype.applyClip = function (f, k) {
        const s = this.scale;
        const x0 = Math.round(this.offsetX + f[k] * s), y0 = Math.round(this.offsetY + f[k + 1] * s);
        const x1 = Math.round(this.offsetX + (f[k] + f[k + 2]) * s);
        const y1 = Math.round(this.offsetY + (f[k + 1] + f[k + 3]) * s);
        if (x1 <= x0 || y1 <= y0) return false;
        const ctx = this.ctx;
        ctx.save();
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.beginPath();
        ctx.rect(x0, y0, x1 - x0, y1 - y0);
        ctx.clip();
        return true;
    };

    // Sets the transform that maps a local box (0, 0)-(width, height), x
    // along the quad's top edge and y down its left edge, onto the quad.
    // Returns [width, height] in logical pixels, or null for a flat quad.
    Painter.prototype.quadTransform = function (f, c) {
        const blx = f[c + 7], bly = f[c + 8], trx = f[c + 11], try_ = f[c + 12], tlx = f[c + 13], tly = f[c + 14];
        const ax = trx - tlx, ay = try_ - tly, bx = blx - tlx, by = bly - tly;
        const la = Math.hypot(ax, ay), lb = Math.hypot(bx, by);
        if (!(la > 0) || !(lb > 0)) return null;
        const s = this.scale;
        this.ctx.setTransform(s * ax / la, s * ay / la, s * bx / lb, s * by / lb,
                              this.offsetX + s * tlx, this.offsetY + s * tly);
        return [la, lb];
    };

    Painter.prototype.drawShape = function (f, c) {
        const size = this.quadTransform(f, c);
        if (size === null) return;
        const ctx = this.ctx, w = size[0], h = size[1];
        ctx.globalAlpha = 1;
        ctx.fillStyle = cssColour(f[c + 3], f[c + 4], f[c + 5], f[c + 6]);
        const shape = f[c + 1];
        if (shape === SHAPE_ELLIPSE) {
            ctx.beginPath();
            ctx.ellipse(w / 2, h / 2, w / 2, h / 2, 0, 0, 2 * Math.PI);
            ctx.fill();
        } else if (shape === SHAPE_ROUNDED && f[c + 23] > 0) {
            const r = Math.min(f[c + 23], w / 2, h / 2);
            ctx.beginPath();
            ctx.moveTo(r, 0);
            ctx.arcTo(w, 0, w, h, r);
            ctx.arcTo(w, h, 0, h, r);
            ctx.arcTo(0, h, 0, 0, r);
            ctx.arcTo(0, 0, w, 0, r);
            ctx.closePath();
            ctx.fill();
        } else {
            ctx.fillRect(0, 0, w, h);
        }
    };

    Painter.prototype.drawPolygon = function (f, c, vertexBase, V) {
        const first = f[c + 29], count = f[c + 30];
        if (count < 3 || first + count > V) return;
        const ctx = this.ctx, s = this.scale;
        ctx.setTransform(s, 0, 0, s, this.offsetX, this.offsetY);
        ctx.globalAlpha = 1;
        ctx.fillStyle = cssColour(f[c + 3], f[c + 4], f[c + 5], f[c + 6]);
        ctx.beginPath();
        for (let j = 0; j < count; ++j) {
            const v = vertexBase + (first + j) * VERTEX;
            if (j === 0) ctx.moveTo(f[v], f[v + 1]);
            else ctx.lineTo(f[v], f[v + 1]);
        }
        ctx.closePath();
        ctx.fill();
    };

    Painter.prototype.drawSprite = function (f, c) {
        const id = f[c + 24];
        const image = this.textureImage(id, f[c + 3], f[c + 4], f[c + 5]);
        if (image === null) return;
        // The affine map from texture space (0..1) to the screen that puts
        // the uv of the top-left, top-right and bottom-left corners on them.
        const ulx = f[c + 21], uly = f[c + 22], urx = f[c + 19], ury = f[c + 20], ubx = f[c + 15], uby = f[c + 16];
        const e1x = urx - ulx, e1y = ury - uly, e2x = ubx - ulx, e2y = uby - uly;
        const det = e1x * e2y - e2x * e1y;
        if (!(Math.abs(det) > 1e-12)) return;
        const tlx = f[c + 13], tly = f[c + 14];
        const p1x = f[c + 11] - tlx, p1y = f[c + 12] - tly, p2x = f[c + 7] - tlx, p2y = f[c + 8] - tly;
        // L = [p1 p2] * inverse([e1 e2])
        const i00 = e2y / det, i01 = -e2x / det, i10 = -e1y / det, i11 = e1x / det;
        const a = p1x * i00 + p2x * i10, cc = p1x * i01 + p2x * i11;
        const b = p1y * i00 + p2y * i10, d = p1y * i01 + p2y * i11;
        const ex = tlx - (a * ulx + cc * uly), ey = tly - (b * ulx + d * uly);
        const s = this.scale, ctx = this.ctx;
        ctx.setTransform(s * a, s * b, s * cc, s * d, this.offsetX + s * ex, this.offsetY + s * ey);
        ctx.globalAlpha = Math.min(1, f[c + 6]);
        // The uv rectangle of the image, in texture space.
        const u0 = Math.min(ulx, urx, ubx), u1 = Math.max(ulx, urx, ubx);
        const v0 = Math.min(uly, ury, uby), v1 = Math.max(uly, ury, uby);
        const iw = image.width, ih = image.height;
        const sx = Math.max(0, u0) * iw, sy = Math.max(0, v0) * ih;
        const sw = Math.min(1, u1) * iw - sx, sh = Math.min(1, v1) * ih - sy;
        if (sw > 0 && sh > 0) {
            const pre = b === 0 && cc === 0 && a > 0 && d > 0
                        ? this.scaledImage(image, id, f, c, sx, sy, sw, sh, s * a, s * d, this.offsetX + s * ex,
                                           this.offsetY + s * ey)
                        : null;
            if (pre !== null) {
                ctx.setTransform(1, 0, 0, 1, 0, 0);
                ctx.drawImage(pre.canvas, pre.x, pre.y);
            } else {
                ctx.drawImage(image, sx, sy, sw, sh, sx / iw, sy / ih, sw / iw, sh / ih);
            }
        }
        ctx.globalAlpha = 1;
    };

    // For an upright sprite, drawn through the transform (ma, 0, 0, md, me,
    // mf) from texture space (0..1) to backing pixels: the source rectangle
    // (sx, sy, sw, sh of `image`) already scaled, as {canvas, x, y} to copy
    // at whole backing pixels x, y; null when the sprite is drawn filtered
    // (small, already at its picture's size, or its scaled copy was remade
    // too recently).
    Painter.prototype.scaledImage = function (image, id, f, c, sx, sy, sw, sh, ma, md, me, mf) {
        const iw = image.width, ih = image.height;
        const x0 = me + ma * (sx / iw), y0 = mf + md * (sy / ih);
        const x = Math.round(x0), y = Math.round(y0);
        const width = Math.round(x0 + ma * (sw / iw)) - x, height = Math.round(y0 + md * (sh / ih)) - y;
        if (width * height < SCALED_MIN_PIXELS || (width === sw && height === sh)) return null;
        const key = id + ':' + channel(f[c + 3]) + ',' + channel(f[c + 4]) + ',' + channel(f[c + 5]) + ':' +
                    sx + ',' + sy + ',' + sw + ',' + sh;
        let entry = this.scaled.get(key);
        if (entry === undefined || entry.width !== width || entry.height !== height) {
            if (entry !== undefined && this.frameCount - entry.made < RESCALE_FRAMES) return null;
            if (entry === undefined && this.scaled.size >= MAX_SCALED) this.scaled.clear();
            const t = this.textures.get(id);
            const opaque = t !== undefined && t.opaque === true && !t.failed;
            const canvas = newCanvas(width, height), sc = canvas.getContext('2d', { alpha: !opaque });
            sc.imageSmoothingEnabled = true;
            sc.imageSmoothingQuality = 'medium';
            sc.drawImage(image, sx, sy, sw, sh, 0, 0, width, height);
            entry = { canvas: canvas, width: width, height: height, made: this.frameCount };
            this.scaled.set(key, entry);
        }
        return { canvas: entry.canvas, x: x, y: y };
    };

    // The texture's image, tinted when the colour is not white; null while
    // it loads. A texture that cannot be read or decoded draws as a magenta
    // and black checker (one error line says why).
    Painter.prototype.textureImage = function (id, r, g, b) {
        let t = this.textures.get(id);
        if (t === undefined) {
            t = { bitmap: null, failed: false, opaque: false };
            this.textures.set(id, t);
            this.loadTexture(id, t);
        }
        if (t.failed) return this.placeholderImage();
        if (t.bitmap === null) return null;
        const cr = channel(r), cg = channel(g), cb = channel(b);
        if (cr === 255 && cg === 255 && cb === 255) return t.bitmap;
        const key = id + ':' + cr + ',' + cg + ',' + cb;
        let tinted = this.tinted.get(key);
        if (tinted === undefined) {
            if (this.tinted.size >= MAX_TINTED) this.tinted.clear();
            tinted = newCanvas(t.bitmap.width, t.bitmap.height);
            const tc = tinted.getContext('2d');
            tc.drawImage(t.bitmap, 0, 0);
            tc.globalCompositeOperation = 'multiply';
            tc.fillStyle = 'rgb(' + cr + ',' + cg + ',' + cb + ')';
            tc.fillRect(0, 0, tinted.width, tinted.height);
            // Multiply filled the transparent parts too: keep the image's alpha.
            tc.globalCompositeOperation = 'destination-in';
            tc.drawImage(t.bitmap, 0, 0);
            this.tinted.set(key, tinted);
        }
        return tinted;
    };

    Painter.prototype.loadTexture = function (id, t) {
        let path = '';
        try {
            path = this.files.texturePath(id);
            const bytes = this.files.readFile(path);
            t.opaque = pngOpaque(bytes);
            this.decode(bytes).then((bitmap) => {
                t.bitmap = bitmap;
            }, (err) => {
                t.failed = true;
                this.files.error('texture "' + path + '": cannot be decoded (' + err + '); drawn as a placeholder');
            });
        } catch (err) {
            t.failed = true;
            this.files.error('texture ' + id + ' "' + path + '": cannot be read (' + err + '); drawn as a placeholder');
        }
    };

    // The decoded picture of a texture file's bytes (a promise).
    Painter.prototype.decode = function (bytes) {
        return createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    };

    Painter.prototype.placeholderImage = function () {
        if (this.placeholder === null) {
            const side = 8, p = newCanvas(side, side), pc = p.getContext('2d');
            for (let y = 0; y < side; ++y) {
                for (let x = 0; x < side; ++x) {
                    pc.fillStyle = ((x >> 1) + (y >> 1)) % 2 === 0 ? '#f0f' : '#000';
                    pc.fillRect(x, y, 1, 1);
                }
            }
            this.placeholder = p;
        }
        return this.placeholder;
    };

    // The CSS family of the font id: its own face once loaded, with
    // sans-serif after it (used while loading and when it cannot load).
    Painter.prototype.fontFamily = function (id) {
        let font = this.fonts.get(id);
        if (font === undefined) {
            font = { family: '"jbfont' + id + '", sans-serif', loading: true };
            this.fonts.set(id, font);
            let path = '';
            try {
                path = this.files.fontPath(id);
                const bytes = this.files.readFile(path);
                const face = new FontFace('jbfont' + id, bytes.slice().buffer);
                // A face made from bytes is often usable at once: add it
                // now, so the first frame's text is already in it.
                if (face.status === 'loaded') {
                    document.fonts.add(face);
                    font.loading = false;
                } else {
                    face.load().then((loaded) => {
                        document.fonts.add(loaded);
                        font.loading = false;
                    }, (err) => {
                        font.loading = false;
                        this.files.error('font "' + path + '": cannot be loaded (' + err + '); drawn in sans-serif');
                    });
                }
            } catch (err) {
                font.loading = false;
                this.files.error('font ' + id + ' "' + path + '": cannot be read (' + err + '); drawn in sans-serif');
            }
        }
        return font.family;
    };

    Painter.prototype.drawText = function (f, c, glyphBase, G) {
        const first = f[c + 29], count = f[c + 30];
        if (count <= 0 || first + count > G) return;
        const ctx = this.ctx, s = this.scale, ox = this.offsetX, oy = this.offsetY;
        const colour = cssColour(f[c + 3], f[c + 4], f[c + 5], f[c + 6]);
        const fontId = f[c + 25];
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.globalAlpha = 1;
        if (fontId < 0) {
            // No font: a hollow box per visible character, where the glyph would be.
            const ascent = f[c + 27], descent = f[c + 28];
            ctx.strokeStyle = colour;
            ctx.lineWidth = 1;
            for (let j = 0; j < count; ++j) {
                const g = glyphBase + (first + j) * GLYPH;
                if (isBlank(f[g])) continue;
                const gap = f[g + 3] * 0.1;
                ctx.strokeRect(ox + (f[g + 1] + gap) * s + 0.5, oy + (f[g + 2] - ascent) * s + 0.5,
                               Math.max(1, (f[g + 3] - 2 * gap) * s), Math.max(1, (ascent + descent) * s));
            }
            return;
        }
        const size = f[c + 26] * s;
        if (!(size > 0)) return;
        ctx.font = size.toFixed(2) + 'px ' + this.fontFamily(fontId);
        ctx.textBaseline = 'alphabetic';
        ctx.textAlign = 'left';
        ctx.fillStyle = colour;
        for (let j = 0; j < count; ++j) {
            const g = glyphBase + (first + j) * GLYPH;
            const cp = f[g];
            if (isBlank(cp) || !(cp > 0) || cp > 0x10FFFF) continue;
            ctx.fillText(String.fromCodePoint(cp), ox + f[g + 1] * s, oy + f[g + 2] * s);
        }
    };

    // The canvas's pixels [r, g, b] at backing-store points [[x, y], ...]
    // (for the page's tests: what the player sees).
    Painter.prototype.readPixels = function (points) {
        const ctx = this.ctx;
        const at = (x, y) => ctx.getImageData(Math.floor(x), Math.floor(y), 1, 1).data;
        return points.map(([x, y]) => Array.from(at(x, y).slice(0, 3)));
    };

    // The whole backing store, RGBA rows from the top (for the page's tests).
    Painter.prototype.readImage = function () {
        return this.ctx.getImageData(0, 0, this.canvas.width, this.canvas.height).data;
    };

    Painter.pngOpaque = pngOpaque;  // for the page's tests
    Painter.FrameBudget = FrameBudget;
    // What the WebGL painter (gl_painter.js) shares with this one.
    Painter.initState = initState;
    Painter.channel = channel;
    Painter.isBlank = isBlank;
    Painter.newCanvas = newCanvas;
    Painter.layout = { HEADER, COMMAND, GLYPH, VERTEX, CLIP, KIND_SHAPE, KIND_POLYGON, KIND_SPRITE, KIND_TEXT,
                       SHAPE_ROUNDED, SHAPE_ELLIPSE };
    window.JuicebeltPainter = Painter;
})();
