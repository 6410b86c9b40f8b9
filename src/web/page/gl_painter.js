// The page's WebGL painter: draws the program's draw list (the wire copy
// painter.js describes) with the same picture as the 2D painter there, but
// as batches of textured triangles the graphics processor fills. The 2D
// canvas was rasterised on the page's own thread every frame; here that
// thread only fills a vertex array, so a phone-class processor keeps its
// frame rate at a sharp backing store.
//
// How each kind is drawn: shapes (rectangles, rounded rectangles, ellipses)
// as a quad one backing pixel larger than the shape, its edge's coverage
// worked out per pixel from the distance to the shape (antialiased like the
// canvas's paths); polygons (convex) as triangle fans; sprites as their quad
// with the uv of each corner, times the tint (premultiplied alpha
// throughout); text from a glyph atlas: every glyph is rasterised once by a
// 2D canvas per font, size and quarter-pixel pen offset, and drawn as a quad
// in the text's colour. Commands are drawn in order; a batch ends only where
// the texture or the clip (a scissor of whole backing pixels) changes.
//
// Rules a caller must know: GlPainter.create() answers null when WebGL is
// missing, or runs in software unless asked for anyway (the caller then uses
// the 2D painter: where the browser has no GPU it also composites in
// software and reads the WebGL picture back every frame, which measured
// slower than the 2D canvas); onLost is called once when
// the context is lost, after which draw() draws nothing and the caller
// moves to the 2D painter on a fresh canvas (a canvas keeps its kind).
'use strict';

(function () {
    const Base = window.JuicebeltPainter;
    const L = Base.layout;
    const channel = Base.channel, isBlank = Base.isBlank;

    // Floats per vertex: position (backing pixels), uv, premultiplied colour,
    // local point and half size of a shape (backing pixels, from its
    // centre), corner radius and mode.
    const FLOATS = 14;
    const MODE_SOLID = 0, MODE_TEXTURE = 1, MODE_BOX = 2, MODE_ELLIPSE = 3;
    const MAX_VERTICES = 65532;  // one batch's indices stay 16-bit
    const ATLAS_SIDE = 2048;
    const GLYPH_PAD = 1;  // transparent texels around every glyph: no neighbour bleeds in
    const SUBPIXEL_STEPS = 4;  // pen offsets a glyph is rasterised at (quarter pixels)

    const VERTEX_SHADER = [
        'attribute vec2 aPos;', 'attribute vec2 aUv;', 'attribute vec4 aColour;', 'attribute vec4 aLocal;',
        'attribute vec2 aShape;', 'uniform vec2 uSize;', 'varying vec2 vUv;', 'varying vec4 vColour;',
        'varying vec4 vLocal;', 'varying vec2 vShape;', 'void main() {',
        '  gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.0, 1.0);',
        '  vUv = aUv; vColour = aColour; vLocal = aLocal; vShape = aShape;', '}',
    ].join('\n');
    // Shapes' coverage: 0.5 - the signed distance (in backing pixels) to the
    // edge, clamped: a pixel half inside is half covered.
    const FRAGMENT_SHADER = [
        '#ifdef GL_FRAGMENT_PRECISION_HIGH', 'precision highp float;', '#else', 'precision mediump float;', '#endif',
        'uniform sampler2D uTex;', 'varying vec2 vUv;', 'varying vec4 vColour;', 'varying vec4 vLocal;',
        'varying vec2 vShape;', 'void main() {', '  float mode = vShape.y;',
        '  if (mode < 0.5) { gl_FragColor = vColour; return; }',
        '  if (mode < 1.5) { gl_FragColor = texture2D(uTex, vUv) * vColour; return; }',
        '  vec2 p = vLocal.xy, h = max(vLocal.zw, vec2(0.001));', '  float d;', '  if (mode < 2.5) {',
        '    float r = vShape.x;', '    vec2 q = abs(p) - (h - vec2(r));',
        '    d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;', '  } else {', '    vec2 n = p / h;',
        '    vec2 g = 2.0 * p / (h * h);', '    d = (dot(n, n) - 1.0) / max(length(g), 0.0001);', '  }',
        '  gl_FragColor = vColour * clamp(0.5 - d, 0.0, 1.0);', '}',
    ].join('\n');

    // Rectangles packed into a square atlas in rows (shelves): a rectangle
    // goes on the first row it fits in height and width, or opens a new row
    // under the last; null when the atlas is full (the caller starts again
    // with reset()). Good enough for glyphs: rows of like heights.
    function ShelfPacker(width, height) {
        this.width = width;
        this.height = height;
        this.reset();
    }
    ShelfPacker.prototype.reset = function () {
        this.shelves = [];  // {y, height, x}
        this.bottom = 0;
    };
    ShelfPacker.prototype.place = function (w, h) {
        if (!(w > 0) || !(h > 0) || w > this.width || h > this.height) return null;
        for (const shelf of this.shelves) {
            // A row up to a third taller than the rectangle still takes it.
            if (h <= shelf.height && h * 4 >= shelf.height * 3 && shelf.x + w <= this.width) {
                const at = { x: shelf.x, y: shelf.y };
                shelf.x += w;
                return at;
            }
        }
        if (this.bottom + h > this.height) return null;
        const shelf = { y: this.bottom, height: h, x: w };
        this.shelves.push(shelf);
        this.bottom += h;
        return { x: 0, y: shelf.y };
    };

    // Adds the atlas cell (x, y, w, h) to the rectangles not yet uploaded:
    // it widens the last one when it sits right of it on the same row with
    // the same top (the packer fills a row left to right), else it is a
    // rectangle of its own; a cell a taller than the row's rectangle grows it.
    function addDirty(list, x, y, w, h) {
        const last = list.length > 0 ? list[list.length - 1] : null;
        if (last !== null && last.y === y && last.x + last.w === x) {
            last.w += w;
            last.h = Math.max(last.h, h);
            return;
        }
        list.push({ x: x, y: y, w: w, h: h });
    }

    // Where a glyph's pen position (backing pixels) puts it: the whole pixel
    // left of it, the quarter-pixel offset from there (0 .. SUBPIXEL_STEPS-1)
    // and the baseline rounded to a whole pixel, so a cached glyph lands on
    // whole texels and stays crisp.
    function penCell(x, y) {
        let ix = Math.floor(x), step = Math.round((x - ix) * SUBPIXEL_STEPS);
        if (step === SUBPIXEL_STEPS) {
            ++ix;
            step = 0;
        }
        return { x: ix, step: step, y: Math.round(y) };
    }

    // The font size a glyph is rasterised at: quarter pixels for a text
    // whose size held since the last frame; one of 8 steps an octave
    // (9 % apart, the glyph stretched the rest of the way) for a text whose
    // size is new, so a tween that grows a text uses a few sizes instead of
    // making new glyphs every frame.
    function atlasSize(size, settled) {
        if (!settled) return Math.pow(2, Math.round(Math.log2(Math.max(0.25, size)) * 8) / 8);
        return Math.max(0.25, Math.round(size * 4) / 4);
    }

    // The scissor (x, y from the bottom, width, height in whole backing
    // pixels) that keeps the screen's rectangle and, when given, a clip's:
    // pixels whose centres lie inside both. null when no pixel is left.
    function scissorOf(canvasHeight, screen, clip) {
        let x0 = screen.x0, y0 = screen.y0, x1 = screen.x1, y1 = screen.y1;
        if (clip !== null) {
            x0 = Math.max(x0, clip.x0);
            y0 = Math.max(y0, clip.y0);
            x1 = Math.min(x1, clip.x1);
            y1 = Math.min(y1, clip.y1);
        }
        if (x1 <= x0 || y1 <= y0) return null;
        return [x0, canvasHeight - y1, x1 - x0, y1 - y0];
    }

    function compile(gl, type, source) {
        const shader = gl.createShader(type);
        gl.shaderSource(shader, source);
        gl.compileShader(shader);
        if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS) && !gl.isContextLost()) {
            throw new Error('shader: ' + gl.getShaderInfoLog(shader));
        }
        return shader;
    }

    function GlPainter(canvas, files, gl) {
        Base.initState(this, canvas, files);
        this.kind = 'webgl';
        this.gl = gl;
        this.webgl2 = typeof WebGL2RenderingContext === 'function' && gl instanceof WebGL2RenderingContext;
        this.lost = false;
        this.onLost = null;
        canvas.addEventListener('webglcontextlost', (e) => {
            e.preventDefault();
            if (this.lost) return;
            this.lost = true;
            if (this.onLost !== null) this.onLost();
        });
        const program = gl.createProgram();
        gl.attachShader(program, compile(gl, gl.VERTEX_SHADER, VERTEX_SHADER));
        gl.attachShader(program, compile(gl, gl.FRAGMENT_SHADER, FRAGMENT_SHADER));
        gl.linkProgram(program);
        if (!gl.getProgramParameter(program, gl.LINK_STATUS) && !gl.isContextLost()) {
            throw new Error('shader program: ' + gl.getProgramInfoLog(program));
        }
        gl.useProgram(program);
        this.uSize = gl.getUniformLocation(program, 'uSize');
        gl.uniform1i(gl.getUniformLocation(program, 'uTex'), 0);
        this.vertexBuffer = gl.createBuffer();
        this.indexBuffer = gl.createBuffer();
        gl.bindBuffer(gl.ARRAY_BUFFER, this.vertexBuffer);
        gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, this.indexBuffer);
        const stride = FLOATS * 4;
        const attribute = (name, size, offset) => {
            const at = gl.getAttribLocation(program, name);
            gl.enableVertexAttribArray(at);
            gl.vertexAttribPointer(at, size, gl.FLOAT, false, stride, offset * 4);
        };
        attribute('aPos', 2, 0);
        attribute('aUv', 2, 2);
        attribute('aColour', 4, 4);
        attribute('aLocal', 4, 8);
        attribute('aShape', 2, 12);
        gl.enable(gl.BLEND);
        gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);  // premultiplied colours and texels
        this.blending = true;
        gl.disable(gl.DEPTH_TEST);
        gl.disable(gl.CULL_FACE);
        gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.BROWSER_DEFAULT_WEBGL);
        this.vertices = new Float32Array(FLOATS * 4096);
        this.indices = new Uint16Array(6 * 4096);
        this.vertexCount = 0;
        this.indexCount = 0;
        this.boundTexture = null;  // what the batch under way samples
        this.white = this.makeTexture(1, 1, new Uint8Array([255, 255, 255, 255]), false);
        this.placeholderTexture = null;
        // The glyph atlas: a texture, the packer that places glyphs in it, the
        // glyphs by key, and its copy on a 2D canvas that rasterises new
        // glyphs; what changed there is uploaded once before the next draw
        // call (one read of the canvas a batch, not one a glyph).
        this.atlasSide = Math.min(ATLAS_SIDE, gl.getParameter(gl.MAX_TEXTURE_SIZE));
        this.atlas = this.makeTexture(this.atlasSide, this.atlasSide, null, false);
        this.packer = new ShelfPacker(this.atlasSide, this.atlasSide);
        this.glyphs = new Map();  // "font[l]:size" -> Map(code point * SUBPIXEL_STEPS + pen step -> glyph)
        this.textSizes = new Map();  // "font:size" -> the last frame a text was drawn at that size
        this.glyphCanvas = null;
        this.glyphContext = null;
        this.glyphFont = '';
        this.atlasDirty = [];  // rectangles of the canvas not yet in the texture
        this.screen = { x0: 0, y0: 0, x1: 0, y1: 0 };
        this.scissor = null;  // the batch under way's
        this.last = null;  // a copy of the last drawn wire list, for readPixels()
        this.lastLength = 0;
        this.image = null;
    }

    // A painter on `canvas`, or null when the browser gives no WebGL there
    // (or, unless `evenInSoftware`, only a WebGL drawn in software).
    GlPainter.create = function (canvas, files, evenInSoftware = false) {
        const options = { alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: true,
                          preserveDrawingBuffer: false, failIfMajorPerformanceCaveat: !evenInSoftware };
        let gl = null;
        try {
            gl = canvas.getContext('webgl2', options) || canvas.getContext('webgl', options);
        } catch (err) {
            gl = null;
        }
        if (gl === null || gl.isContextLost()) return null;
        if (!evenInSoftware && drawsInSoftware(gl)) return null;
        return new GlPainter(canvas, files, gl);
    };

    // True when a renderer's name is one of the CPU rasterisers browsers
    // fall back to (Chromium's SwiftShader, Mesa's llvmpipe and softpipe);
    // the option that should refuse them (failIfMajorPerformanceCaveat)
    // does not in headless Chromium.
    function softwareRenderer(name) {
        return /swiftshader|llvmpipe|softpipe|software rasterizer/i.test(name);
    }

    function drawsInSoftware(gl) {
        const info = gl.getExtension('WEBGL_debug_renderer_info');
        const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || '');
        return softwareRenderer(name);
    }

    GlPainter.prototype = Object.create(Base.prototype);
    GlPainter.prototype.constructor = GlPainter;

    GlPainter.prototype.makeTexture = function (w, h, pixels, mipmaps) {
        const gl = this.gl, texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        this.filter(mipmaps);
        this.boundTexture = null;
        return texture;
    };

    GlPainter.prototype.filter = function (mipmaps) {
        const gl = this.gl;
        if (mipmaps) gl.generateMipmap(gl.TEXTURE_2D);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, mipmaps ? gl.LINEAR_MIPMAP_LINEAR : gl.LINEAR);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    };

    // The GL texture of a texture id, made from its decoded picture the
    // first time it is drawn; null while it loads.
    GlPainter.prototype.glTexture = function (id) {
        let t = this.textures.get(id);
        if (t === undefined) {
            t = { bitmap: null, failed: false, opaque: false, gl: null };
            this.textures.set(id, t);
            this.loadTexture(id, t);
        }
        if (t.failed) {
            if (this.placeholderTexture === null) {
                const side = 8, pixels = new Uint8Array(side * side * 4);
                for (let y = 0; y < side; ++y) {
                    for (let x = 0; x < side; ++x) {
                        const magenta = ((x >> 1) + (y >> 1)) % 2 === 0, at = (y * side + x) * 4;
                        pixels.set(magenta ? [255, 0, 255, 255] : [0, 0, 0, 255], at);
                    }
                }
                this.placeholderTexture = this.makeTexture(side, side, pixels, false);
            }
            return this.placeholderTexture;
        }
        if (t.bitmap === null) return null;
        if (!t.gl) {
            const gl = this.gl, texture = gl.createTexture();
            gl.bindTexture(gl.TEXTURE_2D, texture);
            gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, t.bitmap);
            gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
            // Mipmaps for pictures drawn smaller than they are (the canvas's
            // smoothing does the same); WebGL 1 has them for power-of-two sizes only.
            const w = t.bitmap.width, h = t.bitmap.height;
            const pow2 = (w & (w - 1)) === 0 && (h & (h - 1)) === 0;
            this.filter(this.webgl2 || pow2);
            this.boundTexture = null;
            t.gl = texture;
        }
        return t.gl;
    };

    // Texture decoding asks for premultiplied pixels (what the blending takes).
    GlPainter.prototype.decode = function (bytes) {
        return createImageBitmap(new Blob([bytes], { type: 'image/png' }), { premultiplyAlpha: 'premultiply' });
    };

    // --- the batch ------------------------------------------------------------
    GlPainter.prototype.flush = function () {
        if (this.indexCount === 0) return;
        const gl = this.gl;
        if (this.atlasDirty.length > 0) this.uploadAtlas();
        gl.bufferData(gl.ARRAY_BUFFER, this.vertices.subarray(0, this.vertexCount * FLOATS), gl.STREAM_DRAW);
        gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, this.indices.subarray(0, this.indexCount), gl.STREAM_DRAW);
        gl.drawElements(gl.TRIANGLES, this.indexCount, gl.UNSIGNED_SHORT, 0);
        this.vertexCount = 0;
        this.indexCount = 0;
    };

    // Room for `vertices` more vertices and `indices` more indices in the
    // batch, sampling `texture` (null: any), blended over what is drawn or,
    // with `opaque`, written over it (an opaque picture at full alpha: the
    // same pixels, without reading the ones below); returns the first new
    // vertex's number.
    GlPainter.prototype.reserve = function (vertices, indices, texture, opaque = false) {
        if (opaque === this.blending) {
            this.flush();
            if (opaque) this.gl.disable(this.gl.BLEND);
            else this.gl.enable(this.gl.BLEND);
            this.blending = !opaque;
        }
        if (texture !== null && texture !== this.boundTexture) {
            this.flush();
            this.gl.bindTexture(this.gl.TEXTURE_2D, texture);
            this.boundTexture = texture;
        }
        if (this.vertexCount + vertices > MAX_VERTICES) this.flush();
        if ((this.vertexCount + vertices) * FLOATS > this.vertices.length) {
            const grown = new Float32Array(Math.max(this.vertices.length * 2, (this.vertexCount + vertices) * FLOATS));
            grown.set(this.vertices.subarray(0, this.vertexCount * FLOATS));
            this.vertices = grown;
        }
        if (this.indexCount + indices > this.indices.length) {
            const grown = new Uint16Array(Math.max(this.indices.length * 2, this.indexCount + indices));
            grown.set(this.indices.subarray(0, this.indexCount));
            this.indices = grown;
        }
        return this.vertexCount;
    };

    GlPainter.prototype.vertex = function (x, y, u, v, r, g, b, a, lx, ly, hw, hh, radius, mode) {
        const o = this.vertexCount++ * FLOATS, d = this.vertices;
        d[o] = x;
        d[o + 1] = y;
        d[o + 2] = u;
        d[o + 3] = v;
        d[o + 4] = r;
        d[o + 5] = g;
        d[o + 6] = b;
        d[o + 7] = a;
        d[o + 8] = lx;
        d[o + 9] = ly;
        d[o + 10] = hw;
        d[o + 11] = hh;
        d[o + 12] = radius;
        d[o + 13] = mode;
    };

    // Two triangles over the four vertices from `first` (in quad order).
    GlPainter.prototype.quadIndices = function (first) {
        const i = this.indices, o = this.indexCount;
        i[o] = first;
        i[o + 1] = first + 1;
        i[o + 2] = first + 2;
        i[o + 3] = first;
        i[o + 4] = first + 2;
        i[o + 5] = first + 3;
        this.indexCount += 6;
    };

    // A batch's scissor: flushes what is queued when it changes.
    GlPainter.prototype.setScissor = function (box) {
        const now = this.scissor;
        if (now !== null && box !== null && now[0] === box[0] && now[1] === box[1] && now[2] === box[2] &&
            now[3] === box[3]) {
            return;
        }
        this.flush();
        this.scissor = box;
        if (box !== null) this.gl.scissor(box[0], box[1], box[2], box[3]);
    };

    // --- a frame --------------------------------------------------------------
    GlPainter.prototype.draw = function (f) {
        if (this.lost) return true;
        const gl = this.gl;
        ++this.frameCount;
        this.fitCanvas();
        const w = this.canvas.width, h = this.canvas.height;
        gl.viewport(0, 0, w, h);
        gl.uniform2f(this.uSize, w, h);
        gl.disable(gl.SCISSOR_TEST);
        gl.clearColor(0, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        const list = this.placeList(f, w, h);
        if (list === null) return false;
        const { C, G, V, K, glyphBase, vertexBase, clipBase } = list;
        const lw = this.logicalWidth, lh = this.logicalHeight, s = this.scale;
        this.keep(f);
        // The screen's rectangle: the clear colour, and every command kept inside it (the bars stay black).
        const screen = this.screen;
        screen.x0 = Math.round(this.offsetX);
        screen.y0 = Math.round(this.offsetY);
        screen.x1 = Math.round(this.offsetX + lw * s);
        screen.y1 = Math.round(this.offsetY + lh * s);
        gl.enable(gl.SCISSOR_TEST);
        this.scissor = null;
        const whole = scissorOf(h, screen, null);
        if (whole === null) return true;
        this.setScissor(whole);
        gl.clearColor(f[7], f[8], f[9], 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        this.boundTexture = null;

        let clip = 0, clipEmpty = false;
        for (let i = 0; i < C; ++i) {
            const c = L.HEADER + i * L.COMMAND;
            const cmdClip = f[c + 2];
            if (cmdClip !== clip) {
                clip = cmdClip;
                let box = whole;
                if (clip > 0 && clip <= K) box = scissorOf(h, screen, this.clipBox(f, clipBase + (clip - 1) * L.CLIP));
                clipEmpty = box === null;
                if (!clipEmpty) this.setScissor(box);
            }
            if (clipEmpty || !(f[c + 6] > 0)) continue;
            switch (f[c]) {
                case L.KIND_SHAPE: this.drawShape(f, c); break;
                case L.KIND_POLYGON: this.drawPolygon(f, c, vertexBase, V); break;
                case L.KIND_SPRITE: this.drawSprite(f, c); break;
                case L.KIND_TEXT: this.drawText(f, c, glyphBase, G); break;
                default: break;
            }
        }
        this.flush();
        return true;
    };

    // Copies the wire list (valid only until the program's next frame) into
    // a buffer kept between frames, for readPixels().
    GlPainter.prototype.keep = function (f) {
        if (this.last === null || this.last.length < f.length) this.last = new Float32Array(Math.ceil(f.length * 1.5));
        this.last.set(f);
        this.lastLength = f.length;
    };

    // A clip's whole backing pixels (those whose centres lie inside it), as
    // the 2D painter's applyClip takes them.
    GlPainter.prototype.clipBox = function (f, k) {
        const s = this.scale;
        return { x0: Math.round(this.offsetX + f[k] * s), y0: Math.round(this.offsetY + f[k + 1] * s),
                 x1: Math.round(this.offsetX + (f[k] + f[k + 2]) * s),
                 y1: Math.round(this.offsetY + (f[k + 1] + f[k + 3]) * s) };
    };

    GlPainter.prototype.drawShape = function (f, c) {
        const s = this.scale, ox = this.offsetX, oy = this.offsetY;
        const blx = f[c + 7], bly = f[c + 8], trx = f[c + 11], try_ = f[c + 12], tlx = f[c + 13], tly = f[c + 14];
        // Axes of the local box: x along the top edge, y down the left edge, in backing pixels.
        const ax = (trx - tlx) * s, ay = (try_ - tly) * s, bx = (blx - tlx) * s, by = (bly - tly) * s;
        const la = Math.hypot(ax, ay), lb = Math.hypot(bx, by);
        if (!(la > 0) || !(lb > 0)) return;
        const a = f[c + 6] > 1 ? 1 : f[c + 6];
        const r = f[c + 3] * a, g = f[c + 4] * a, b = f[c + 5] * a;
        const shape = f[c + 1];
        const mode = shape === L.SHAPE_ELLIPSE ? MODE_ELLIPSE : MODE_BOX;
        const radius = shape === L.SHAPE_ROUNDED && f[c + 23] > 0 ? Math.min(f[c + 23] * s, la / 2, lb / 2) : 0;
        const hw = la / 2, hh = lb / 2;
        // One pixel more on every side, for the edge's antialiasing.
        const ux = ax / la, uy = ay / la, vx = bx / lb, vy = by / lb;
        const cx = ox + tlx * s + (ax + bx) / 2, cy = oy + tly * s + (ay + by) / 2;
        const ex = hw + 1, ey = hh + 1;
        const first = this.reserve(4, 6, null);
        // Bottom-left, bottom-right, top-right, top-left (y down: bottom is +ey).
        const corners = [[-ex, ey], [ex, ey], [ex, -ey], [-ex, -ey]];
        for (const [lx, ly] of corners) {
            this.vertex(cx + ux * lx + vx * ly, cy + uy * lx + vy * ly, 0, 0, r, g, b, a, lx, ly, hw, hh, radius, mode);
        }
        this.quadIndices(first);
    };

    GlPainter.prototype.drawPolygon = function (f, c, vertexBase, V) {
        const first = f[c + 29], count = f[c + 30];
        if (count < 3 || first + count > V) return;
        const s = this.scale, ox = this.offsetX, oy = this.offsetY;
        const a = f[c + 6] > 1 ? 1 : f[c + 6];
        const r = f[c + 3] * a, g = f[c + 4] * a, b = f[c + 5] * a;
        const start = this.reserve(count, 3 * (count - 2), null);
        for (let j = 0; j < count; ++j) {
            const v = vertexBase + (first + j) * L.VERTEX;
            this.vertex(ox + f[v] * s, oy + f[v + 1] * s, 0, 0, r, g, b, a, 0, 0, 0, 0, 0, MODE_SOLID);
        }
        const i = this.indices;
        for (let j = 1; j + 1 < count; ++j) {
            i[this.indexCount++] = start;
            i[this.indexCount++] = start + j;
            i[this.indexCount++] = start + j + 1;
        }
    };

    GlPainter.prototype.drawSprite = function (f, c) {
        const texture = this.glTexture(f[c + 24]);
        if (texture === null) return;
        const t = this.textures.get(f[c + 24]);
        const a = f[c + 6] > 1 ? 1 : f[c + 6];
        // The 2D painter draws a picture that failed to load untinted.
        const tint = t !== undefined && t.failed ? [1, 1, 1] : [channel(f[c + 3]) / 255, channel(f[c + 4]) / 255,
                                                                channel(f[c + 5]) / 255];
        const s = this.scale, ox = this.offsetX, oy = this.offsetY;
        const opaque = a >= 1 && t !== undefined && t.opaque === true && !t.failed;
        const first = this.reserve(4, 6, texture, opaque);
        for (let k = 0; k < 4; ++k) {
            this.vertex(ox + f[c + 7 + 2 * k] * s, oy + f[c + 8 + 2 * k] * s, f[c + 15 + 2 * k], f[c + 16 + 2 * k],
                        tint[0] * a, tint[1] * a, tint[2] * a, a, 0, 0, 0, 0, 0, MODE_TEXTURE);
        }
        this.quadIndices(first);
    };

    // A solid axis-aligned rectangle in backing pixels (the boxes standing for text with no font).
    GlPainter.prototype.solidRect = function (x, y, w, h, r, g, b, a) {
        const first = this.reserve(4, 6, null);
        this.vertex(x, y + h, 0, 0, r, g, b, a, 0, 0, 0, 0, 0, MODE_SOLID);
        this.vertex(x + w, y + h, 0, 0, r, g, b, a, 0, 0, 0, 0, 0, MODE_SOLID);
        this.vertex(x + w, y, 0, 0, r, g, b, a, 0, 0, 0, 0, 0, MODE_SOLID);
        this.vertex(x, y, 0, 0, r, g, b, a, 0, 0, 0, 0, 0, MODE_SOLID);
        this.quadIndices(first);
    };

    GlPainter.prototype.drawText = function (f, c, glyphBase, G) {
        const first = f[c + 29], count = f[c + 30];
        if (count <= 0 || first + count > G) return;
        const s = this.scale, ox = this.offsetX, oy = this.offsetY;
        const a = f[c + 6] > 1 ? 1 : f[c + 6];
        const r = channel(f[c + 3]) / 255 * a, g = channel(f[c + 4]) / 255 * a, b = channel(f[c + 5]) / 255 * a;
        const fontId = f[c + 25];
        if (fontId < 0) {
            // No font: a hollow box per visible character, one backing pixel wide, where the glyph would be.
            const ascent = f[c + 27], descent = f[c + 28];
            for (let j = 0; j < count; ++j) {
                const q = glyphBase + (first + j) * L.GLYPH;
                if (isBlank(f[q])) continue;
                const gap = f[q + 3] * 0.1;
                const x = Math.round(ox + (f[q + 1] + gap) * s), y = Math.round(oy + (f[q + 2] - ascent) * s);
                const bw = Math.max(1, Math.round((f[q + 3] - 2 * gap) * s));
                const bh = Math.max(1, Math.round((ascent + descent) * s));
                this.solidRect(x, y, bw + 1, 1, r, g, b, a);
                this.solidRect(x, y + bh, bw + 1, 1, r, g, b, a);
                this.solidRect(x, y + 1, 1, bh - 1, r, g, b, a);
                this.solidRect(x + bw, y + 1, 1, bh - 1, r, g, b, a);
            }
            return;
        }
        const size = f[c + 26] * s;
        if (!(size > 0)) return;
        const family = this.fontFamily(fontId);
        const font = this.fonts.get(fontId);
        const exact = atlasSize(size, true), sizeKey = fontId + ':' + exact;
        const seen = this.textSizes.get(sizeKey);
        const settled = seen !== undefined && seen >= this.frameCount - 1;
        if (seen === undefined && this.textSizes.size >= 1024) this.textSizes.clear();
        this.textSizes.set(sizeKey, this.frameCount);
        const rasterSize = settled ? exact : atlasSize(size, false), stretch = size / rasterSize;
        const glyphs = this.glyphSet(fontId, font.loading, rasterSize);
        for (let j = 0; j < count; ++j) {
            const q = glyphBase + (first + j) * L.GLYPH;
            const cp = f[q];
            if (isBlank(cp) || !(cp > 0) || cp > 0x10FFFF) continue;
            const pen = penCell(ox + f[q + 1] * s, oy + f[q + 2] * s);
            if (!settled) pen.step = 0;  // a text that grows or shrinks moves anyway
            const glyph = this.glyph(glyphs, family, rasterSize, cp, pen.step);
            if (glyph === null || glyph.w === 0) continue;
            const x0 = pen.x - glyph.left * stretch, y0 = pen.y - glyph.ascent * stretch;
            const x1 = x0 + glyph.w * stretch, y1 = y0 + glyph.h * stretch;
            const u0 = glyph.x / this.atlasSide, v0 = glyph.y / this.atlasSide;
            const u1 = (glyph.x + glyph.w) / this.atlasSide, v1 = (glyph.y + glyph.h) / this.atlasSide;
            const at = this.reserve(4, 6, this.atlas);
            this.vertex(x0, y1, u0, v1, r, g, b, a, 0, 0, 0, 0, 0, MODE_TEXTURE);
            this.vertex(x1, y1, u1, v1, r, g, b, a, 0, 0, 0, 0, 0, MODE_TEXTURE);
            this.vertex(x1, y0, u1, v0, r, g, b, a, 0, 0, 0, 0, 0, MODE_TEXTURE);
            this.vertex(x0, y0, u0, v0, r, g, b, a, 0, 0, 0, 0, 0, MODE_TEXTURE);
            this.quadIndices(at);
        }
    };

    // The atlas cell of one glyph (rasterised white, its coverage in alpha),
    // made on first use: {x, y, w, h} in the atlas, and the pen's place in it
    // (left, ascent). A glyph drawn while its font still loads is kept apart
    // from the loaded font's. When the atlas is full it starts again (what
    // the batch drew from it is drawn first).
    GlPainter.prototype.glyphSet = function (fontId, loading, size) {
        const key = fontId + (loading ? 'l:' : ':') + size;
        let set = this.glyphs.get(key);
        if (set === undefined) {
            set = new Map();
            this.glyphs.set(key, set);
        }
        return set;
    };

    GlPainter.prototype.glyph = function (glyphs, family, size, cp, step) {
        const key = cp * SUBPIXEL_STEPS + step;
        let glyph = glyphs.get(key);
        if (glyph !== undefined) return glyph;
        if (this.glyphCanvas === null) {
            this.glyphCanvas = document.createElement('canvas');
            this.glyphCanvas.width = this.atlasSide;
            this.glyphCanvas.height = this.atlasSide;
            this.glyphContext = this.glyphCanvas.getContext('2d', { willReadFrequently: true });
            this.glyphContext.textBaseline = 'alphabetic';
            this.glyphContext.textAlign = 'left';
            this.glyphContext.fillStyle = '#fff';
        }
        const ctx = this.glyphContext;
        const font = size.toFixed(2) + 'px ' + family;
        if (this.glyphFont !== font) {  // the canvas parses every font it is given
            ctx.font = font;
            this.glyphFont = font;
        }
        const text = String.fromCodePoint(cp);
        const m = ctx.measureText(text);
        const left = Math.ceil(Math.max(0, m.actualBoundingBoxLeft || 0)) + GLYPH_PAD;
        const right = Math.ceil(Math.max(0, m.actualBoundingBoxRight || 0)) + GLYPH_PAD + 1;  // + the pen offset
        const ascent = Math.ceil(Math.max(0, m.actualBoundingBoxAscent || 0)) + GLYPH_PAD;
        const descent = Math.ceil(Math.max(0, m.actualBoundingBoxDescent || 0)) + GLYPH_PAD;
        const w = left + right, h = ascent + descent;
        if (w <= 2 * GLYPH_PAD + 1 || h <= 2 * GLYPH_PAD) {
            glyph = { x: 0, y: 0, w: 0, h: 0, left: 0, ascent: 0 };  // nothing to draw
            glyphs.set(key, glyph);
            return glyph;
        }
        let at = this.packer.place(w, h);
        if (at === null) {
            this.flush();
            this.packer.reset();
            for (const set of this.glyphs.values()) set.clear();  // the sets stay: callers hold them
            at = this.packer.place(w, h);
            if (at === null) return null;  // larger than the whole atlas
        }
        ctx.clearRect(at.x, at.y, w, h);
        ctx.fillText(text, at.x + left + step / SUBPIXEL_STEPS, at.y + ascent);
        addDirty(this.atlasDirty, at.x, at.y, w, h);
        glyph = { x: at.x, y: at.y, w: w, h: h, left: left, ascent: ascent };
        glyphs.set(key, glyph);
        return glyph;
    };

    // The atlas canvas's changed rectangles into the atlas texture (the
    // cost of reading and uploading grows with their pixels).
    GlPainter.prototype.uploadAtlas = function () {
        const gl = this.gl;
        gl.bindTexture(gl.TEXTURE_2D, this.atlas);
        gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
        for (const d of this.atlasDirty) {
            const pixels = this.glyphContext.getImageData(d.x, d.y, d.w, d.h);
            gl.texSubImage2D(gl.TEXTURE_2D, 0, d.x, d.y, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        }
        this.atlasDirty.length = 0;
        gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
        if (this.boundTexture !== this.atlas) gl.bindTexture(gl.TEXTURE_2D, this.boundTexture);
    };

    // --- reading back (the page's tests) ------------------------------------
    // The drawing buffer is given to the compositor after each frame and
    // read as cleared after that, so the last frame is drawn again first.
    GlPainter.prototype.readImage = function () {
        if (this.lost) return new Uint8Array(this.canvas.width * this.canvas.height * 4);
        if (this.last !== null) this.draw(this.last.subarray(0, this.lastLength));
        const gl = this.gl, w = this.canvas.width, h = this.canvas.height;
        const raw = new Uint8Array(w * h * 4);
        gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, raw);
        // Rows come from the bottom: turn them to the canvas's order.
        const out = new Uint8Array(w * h * 4), row = w * 4;
        for (let y = 0; y < h; ++y) out.set(raw.subarray((h - 1 - y) * row, (h - y) * row), y * row);
        return out;
    };

    GlPainter.prototype.readPixels = function (points) {
        const image = this.readImage(), w = this.canvas.width, h = this.canvas.height;
        return points.map(([x, y]) => {
            const px = Math.min(w - 1, Math.max(0, Math.floor(x))), py = Math.min(h - 1, Math.max(0, Math.floor(y)));
            const at = (py * w + px) * 4;
            return [image[at], image[at + 1], image[at + 2]];
        });
    };

    GlPainter.ShelfPacker = ShelfPacker;  // for the painter's node tests
    GlPainter.penCell = penCell;
    GlPainter.atlasSize = atlasSize;
    GlPainter.scissorOf = scissorOf;
    GlPainter.addDirty = addDirty;
    GlPainter.softwareRenderer = softwareRenderer;
    GlPainter.drawsInSoftware = drawsInSoftware;
    window.JuicebeltGlPainter = GlPainter;
})();
