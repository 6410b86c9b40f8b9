// The page's sound output on the audio thread: plays the stereo blocks the
// page posts (interleaved floats mixed by the game's mixer) in order, and
// silence when it has none. Every 1024 frames it posts { played } - the
// frames taken from the blocks so far - so the page keeps the queue short.
'use strict';

class JuicebeltOutput extends AudioWorkletProcessor {
    constructor() {
        super();
        this.queue = [];
        this.offset = 0;   // frames of queue[0] already played
        this.played = 0;
        this.sinceReport = 0;
        this.port.onmessage = (e) => {
            if (e.data && e.data.samples instanceof Float32Array) this.queue.push(e.data.samples);
        };
    }

    process(inputs, outputs) {
        const out = outputs[0];
        const left = out[0], right = out.length > 1 ? out[1] : null;
        const n = left.length;
        let i = 0;
        while (i < n && this.queue.length > 0) {
            const block = this.queue[0];
            const take = Math.min((block.length >> 1) - this.offset, n - i);
            for (let j = 0; j < take; ++j) {
                const k = 2 * (this.offset + j);
                left[i + j] = block[k];
                if (right !== null) right[i + j] = block[k + 1];
            }
            i += take;
            this.offset += take;
            this.played += take;
            if (this.offset >= block.length >> 1) {
                this.queue.shift();
                this.offset = 0;
            }
        }
        for (; i < n; ++i) {
            left[i] = 0;
            if (right !== null) right[i] = 0;
        }
        this.sinceReport += n;
        if (this.sinceReport >= 1024) {
            this.sinceReport = 0;
            this.port.postMessage({ played: this.played });
        }
        return true;
    }
}

registerProcessor('juicebelt-output', JuicebeltOutput);
