// The game's page in headless Chromium on a phone-sized touch screen: it
// loads clean (or says plainly why it cannot), plays with touch (start, hold
// to crush, only the first finger) and with a mouse and Escape, keeps its
// saves in the browser across a reload (and the old save when the storage
// refuses writes), pays a rewarded video, pauses in a background tab, and
// draws known objects at known pixels.
'use strict';

const assert = require('assert');
const { test, before, after } = require('node:test');

const { Harness, Touch, waitStatus, status, letterbox, toCss, logicalPixels, backingPixels, near, LOGICAL } =
    require('./harness.js');

const h = new Harness();
const TIMEOUT = { timeout: 120000 };

// Logical points of the scene's objects (1080 x LOGICAL.height, y down; the
// screen takes the phone's shape), from the UI templates and the start
// scene: the main page's start button (840 x 250, 150 above the bottom,
// centred) and top bar (280 high), the HUD's back button (200 x 150, 36 from
// the left, in a 170 high bar 40 below the top), and the belt (7.5 x 0.2
// world units at y -0.98 under a camera 5.625 units wide: 192 logical pixels
// a unit at every height, the camera's middle at the screen's).
const H = LOGICAL.height, MID = LOGICAL.height / 2;
const START = { x: 540, y: H - 150 - 125, left: 120, right: 960, colour: [0.2, 0.72, 0.3] };
const TOP_BAR = { y: 20, colour: [0.95, 0.52, 0.16] };
const MAIN_BACKGROUND = [0.99, 0.94, 0.82];
const BACK = { x: 136, y: 125, left: 36, top: 50, right: 236, bottom: 200, colour: [0.91, 0.33, 0.27] };
const BELT = { y: MID + 0.98 * 192, colour: [0.25, 0.25, 0.3] };
// The level's first cup on the cups' first slot, (0.09, -2.03): near its top,
// above the juice, the scene shows through its outline's fill (dark blue at
// 85 %), its pale inner wall (white at 55 %) and the glass (the Glass
// material's colour at 35 %); sampled beside it at the same height too (the
// scene behind it).
const CUP = { x: 540 + 0.09 * 192, y: MID + 2.03 * 192 - 40, besideX: 540 + 0.09 * 192 - 120,
              layers: [{ colour: [0.22, 0.36, 0.5], alpha: 0.85 }, { colour: [0.93, 0.97, 1], alpha: 0.55 },
                       { colour: [0.85, 0.93, 1], alpha: 0.35 }] };
const TOUCH_AREA = { x: 540, y: 800 };
// The "Leave" button of the question the back key asks (UI/LeaveQuestion):
// right of the middle, 210 below the screen's middle.
const LEAVE = { x: 740, belowMiddle: 210 };
// The upgrade button of the main page's first fruit group row (the list
// hangs from the top), where the native main page's picture shows it.
const UPGRADE = { x: 834, y: 536 };
// "Watch a video: +500" above the start button (so from the bottom), likewise.
const VIDEO = { x: 540, y: H - (1920 - 1403) };

before(() => h.start());
after(() => h.stop());

async function openMain(query = '') {
    const opened = await h.open(query);
    await waitStatus(opened.page, (s) => s.screen === 'main');
    await opened.page.waitForFunction(() => window.juicebelt.timings.mainDrawn !== null);
    return opened;
}

async function openRun(query = '') {
    const opened = await openMain(query);
    await new Touch(opened.page).tap(START.x, START.y);
    await waitStatus(opened.page, (s) => s.screen === 'run');
    return opened;
}

test('the page loads and draws the main page with no console error', TIMEOUT, async () => {
    const { page, errors, context } = await openMain();
    await page.waitForTimeout(1500);  // a while of frames, textures and fonts loaded
    const s = await status(page);
    assert.deepStrictEqual(errors, []);
    assert.strictEqual(s.errors, 0);
    assert.ok(s.frames > 0, JSON.stringify(s));
    assert.strictEqual(await page.isVisible('#message'), false);
    const box = await letterbox(page);
    // The phone has 3 device pixels per CSS pixel; the painter caps its backing store at 2.
    assert.deepStrictEqual([box.width, box.height], [390 * 2, 844 * 2], 'backing store = CSS size x min(dpr, 2)');
    await context.close();
});

test('a page whose program cannot load says so in the page', TIMEOUT, async () => {
    const { page, context } = await h.open('', {
        route: (p) => p.route('**/juicebelt.wasm', (r) => r.fulfill({ status: 404, body: 'gone' })),
    });
    await page.waitForSelector('#message', { state: 'visible', timeout: 20000 });
    assert.match(await page.textContent('#message'), /could not/);
    await context.close();
});

test('a tap on the start button opens the HUD, and the sound starts with it', TIMEOUT, async () => {
    const { page, errors, context } = await openMain();
    assert.strictEqual(await page.evaluate(() => window.juicebelt.audio), null, 'no sound before a gesture');
    await new Touch(page).tap(START.x, START.y);
    const s = await waitStatus(page, (st) => st.screen === 'run', 10000);
    assert.strictEqual(s.screen, 'run');
    assert.strictEqual(await page.evaluate(() => window.juicebelt.audio), 'running');
    assert.deepStrictEqual(errors, []);
    await context.close();
});

test('on a desktop the left mouse button plays and Escape asks before it leaves', TIMEOUT, async () => {
    const context = await h.browser.newContext({ viewport: { width: 1280, height: 800 } });
    const { page, errors } = await h.open('', { context });
    await waitStatus(page, (s) => s.screen === 'main');
    const box = await letterbox(page);
    // A landscape window keeps the 1080 x 1920 screen (with bars): the start
    // button stands as far above its bottom as on the phone.
    const at = toCss(box, START.x, box.logical.height - (H - START.y));
    await page.mouse.click(at.x, at.y, { button: 'right' });
    await page.waitForTimeout(500);
    assert.strictEqual((await status(page)).screen, 'main', 'the right button does nothing');
    await page.mouse.click(at.x, at.y);
    await waitStatus(page, (s) => s.screen === 'run', 10000);
    await page.keyboard.press('Escape');
    await page.waitForTimeout(300);
    assert.strictEqual((await status(page)).screen, 'run', 'Escape asks "Leave this level?" first');
    const logical = await page.evaluate(() => window.juicebelt.logical);
    const leave = toCss(box, LEAVE.x, logical.height / 2 + LEAVE.belowMiddle);
    await page.mouse.click(leave.x, leave.y);
    const s = await waitStatus(page, (st) => st.screen !== 'run', 10000);
    assert.notStrictEqual(s.screen, 'run');
    assert.deepStrictEqual(errors, []);
    await context.close();
});

test('holding the touch area crushes fruit into the cup', TIMEOUT, async () => {
    const { page, errors, context } = await openRun('speed=4');
    const before = await status(page);
    const touch = new Touch(page);
    await touch.press(1, TOUCH_AREA.x, TOUCH_AREA.y);
    let s;
    try {
        s = await waitStatus(page, (st) => st.crushes > 0 && st.cupFill > 0, 30000);
    } finally {
        await touch.release(1);
    }
    assert.ok(s.crushes > before.crushes, JSON.stringify(s));
    assert.ok(s.cupFill > before.cupFill, JSON.stringify(s));
    assert.deepStrictEqual(errors, []);
    await context.close();
});

test('a win through the autoplay pays gold; a reload a second after it, or after a purchase, keeps it', TIMEOUT,
     async () => {
    const context = await h.newContext();
    const { page, errors } = await h.open('autoplay=1&levels=1&speed=16', { context });
    const fresh = await waitStatus(page, () => true);
    const won = await waitStatus(page, (s) => s.levelsWon >= 1 && s.autoplayDone, 100000);
    assert.ok(won.gold > fresh.gold, 'the win paid gold: ' + JSON.stringify(won));
    assert.ok(won.saveWrites > 0 && won.syncRequests > 0, JSON.stringify(won));
    await page.waitForTimeout(1000);
    const saved = await status(page);
    await page.goto(h.base);  // the same origin and storage, no autoplay
    const reloaded = await waitStatus(page, (s) => s.screen === 'main');
    for (const key of ['gold', 'level', 'shownLevel']) {
        assert.strictEqual(reloaded[key], saved[key], key + ' kept: ' + JSON.stringify(reloaded));
    }
    assert.ok(reloaded.level > fresh.level || reloaded.shownLevel > fresh.shownLevel, JSON.stringify(reloaded));
    assert.strictEqual(saved.syncFailures, 0, saved.lastSyncError);

    // The first fruit group's upgrade, bought with the win's gold and a
    // rewarded video's (the first win alone pays less than the upgrade costs).
    await page.waitForTimeout(300);
    await new Touch(page).tap(VIDEO.x, VIDEO.y);
    const rich = await waitStatus(page, (s, before) => s.gold >= before + 500, 20000, reloaded.gold);
    await new Touch(page).tap(UPGRADE.x, UPGRADE.y);
    const bought = await waitStatus(page, (s, before) => s.gold < before, 10000, rich.gold);
    assert.ok(bought.gold < rich.gold, JSON.stringify(bought));
    await page.waitForTimeout(1000);
    await page.reload();
    const again = await waitStatus(page, (s) => s.screen === 'main');
    assert.strictEqual(again.gold, bought.gold, 'the purchase kept: ' + JSON.stringify(again));
    assert.deepStrictEqual(errors, []);
    await context.close();
});

test('a browser storage that refuses writes is an error line, and the old save stays readable', TIMEOUT,
     async () => {
    const context = await h.newContext();
    const first = await h.open('autoplay=1&levels=1&speed=16', { context });
    const saved = await waitStatus(first.page, (s) => s.levelsWon >= 1 && s.autoplayDone, 100000);
    await first.page.waitForTimeout(1000);
    assert.deepStrictEqual(first.errors, []);
    await first.page.close();

    // The next page's storage is full: every write of the browser's database fails.
    const full = await h.open('autoplay=1&levels=1&speed=16', {
        context,
        route: (page) => page.addInitScript(() => {
            IDBObjectStore.prototype.put = function () {
                throw new DOMException('the storage quota is used up', 'QuotaExceededError');
            };
        }),
    });
    const failed = await waitStatus(full.page, (s) => s.levelsWon >= 1 && s.autoplayDone && s.syncFailures > 0,
                                    100000);
    assert.ok(failed.gold > saved.gold, 'the game goes on in memory: ' + JSON.stringify(failed));
    assert.match(failed.lastSyncError, /QuotaExceededError/);
    assert.ok(full.errors.length > 0);
    for (const line of full.errors) assert.match(line, /saving to the browser's storage failed: QuotaExceededError/);
    await full.page.close();

    const after = await h.open('', { context });
    const reloaded = await waitStatus(after.page, (s) => s.screen === 'main');
    for (const key of ['gold', 'level', 'shownLevel']) assert.strictEqual(reloaded[key], saved[key], key);
    assert.deepStrictEqual(after.errors, []);
    await context.close();
});

test('saves that cannot be read at start are never overwritten by the fresh game', TIMEOUT, async () => {
    const context = await h.newContext();
    const first = await h.open('autoplay=1&levels=1&speed=16', { context });
    const saved = await waitStatus(first.page, (s) => s.levelsWon >= 1 && s.autoplayDone, 100000);
    await first.page.waitForTimeout(1000);
    await first.page.close();

    // This page's first read of the browser's database fails; later ones work.
    const unread = await h.open('', {
        context,
        route: (page) => page.addInitScript(() => {
            const open = IDBIndex.prototype.openKeyCursor;
            let failed = false;
            IDBIndex.prototype.openKeyCursor = function (...args) {
                if (!failed) {
                    failed = true;
                    throw new DOMException('the database is busy', 'UnknownError');
                }
                return open.apply(this, args);
            };
        }),
    });
    const fresh = await waitStatus(unread.page, (s) => s.screen === 'main' && s.syncFailures > 0);
    assert.strictEqual(fresh.gold, 0, 'a fresh game in memory');
    assert.match(fresh.lastSyncError, /cannot be read/);
    assert.ok(unread.errors.some((line) => /browser storage cannot be read/.test(line)), unread.errors.join('\n'));
    await unread.page.waitForTimeout(1000);
    await unread.page.close();

    const after = await h.open('', { context });
    const reloaded = await waitStatus(after.page, (s) => s.screen === 'main');
    for (const key of ['gold', 'level', 'shownLevel']) assert.strictEqual(reloaded[key], saved[key], key);
    assert.deepStrictEqual(after.errors, []);
    await context.close();
});

test('the main page\'s rewarded video pays its gold in the page', TIMEOUT, async () => {
    const { page, errors, context } = await openMain();
    const before = await status(page);
    await new Touch(page).tap(VIDEO.x, VIDEO.y);
    const paid = await waitStatus(page, (s, gold) => s.gold >= gold + 500, 20000, before.gold);
    assert.strictEqual(paid.gold, before.gold + 500);
    assert.deepStrictEqual(errors, []);
    await context.close();
});

test('the canvas shows the main page and the HUD objects at their pixels', TIMEOUT, async () => {
    const { page, context } = await openMain();
    await page.waitForTimeout(500);
    const box = await letterbox(page);
    // The screen fills the phone: the logical screen has its shape and no
    // black bars show above or below it.
    assert.deepStrictEqual(await page.evaluate(() => window.juicebelt.logical), LOGICAL);
    assert.ok(box.offsetY < 2 && box.offsetX < 2, JSON.stringify(box));
    const edges = [];
    for (let x = 2; x < box.width; x += 40) edges.push([x, 1], [x, box.height - 2]);
    const black = (await backingPixels(page, edges)).filter((p) => p.every((v) => v < 8));
    assert.deepStrictEqual(black, [], 'no bar at the top or the bottom edge');
    const [topBar, startLeft, startRight, besideStart] = await logicalPixels(page, [
        [540, TOP_BAR.y], [START.left + 20, START.y], [START.right - 20, START.y - 100], [START.left - 20, START.y]]);
    assert.ok(near(topBar, TOP_BAR.colour), 'top bar ' + topBar);
    assert.ok(near(startLeft, START.colour), 'start button ' + startLeft);
    assert.ok(near(startRight, START.colour), 'start button ' + startRight);
    assert.ok(near(besideStart, MAIN_BACKGROUND), 'beside the start button ' + besideStart);
    // "START" in white across the button's middle.
    const row = [];
    for (let x = START.left; x < START.right; x += 3) row.push([x, START.y]);
    const label = (await logicalPixels(page, row)).filter((p) => near(p, [1, 1, 1], 30)).length;
    assert.ok(label > 10, 'label pixels ' + label);

    await new Touch(page).tap(START.x, START.y);
    await waitStatus(page, (s) => s.screen === 'run');
    await page.waitForTimeout(500);
    const [backTopLeft, backBottomRight] = await logicalPixels(page, [
        [BACK.left + 8, BACK.top + 8], [BACK.right - 8, BACK.bottom - 8]]);
    assert.ok(near(backTopLeft, BACK.colour), 'back button ' + backTopLeft);
    assert.ok(near(backBottomRight, BACK.colour), 'back button ' + backBottomRight);
    const beltRow = [];
    for (let x = 4; x < 1080; x += 8) beltRow.push([x, BELT.y]);
    const belt = (await logicalPixels(page, beltRow)).filter((p) => near(p, BELT.colour)).length;
    assert.ok(belt > beltRow.length * 0.6, 'belt pixels ' + belt + ' of ' + beltRow.length);
    const [aboveBelt] = await logicalPixels(page, [[540, BELT.y - 60]]);
    assert.ok(!near(aboveBelt, BELT.colour), 'above the belt ' + aboveBelt);
    const [cup, sky] = await logicalPixels(page, [[CUP.x, CUP.y], [CUP.besideX, CUP.y]]);
    let blended = sky.map((v) => v / 255);
    for (const layer of CUP.layers) blended = blended.map((v, i) => v * (1 - layer.alpha) + layer.colour[i] * layer.alpha);
    assert.ok(near(cup, blended), 'the cup\'s glass ' + cup + ' over the scene ' + sky);
    assert.ok(!near(cup, sky.map((v) => v / 255), 3), 'the glass shows');
    await context.close();
});

test('a background tab pauses the game and shows it; a touch on the visible page goes on', TIMEOUT, async () => {
    const { page, errors, context } = await openRun();
    const setHidden = (hidden) => page.evaluate((hide) => {
        const state = hide ? 'hidden' : 'visible';
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => hide });
        document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const paused = await waitStatus(page, (s) => s.paused);
    const framesBefore = await page.evaluate(() => window.juicebelt.frameTimes.length);
    await page.waitForTimeout(1000);
    const later = await status(page);
    assert.strictEqual(later.gameTime, paused.gameTime, 'no game time passes in the background');
    assert.ok(later.paused);
    assert.ok(await page.evaluate(() => window.juicebelt.frameTimes.length) > framesBefore,
              'the page still drew frames');
    await setHidden(false);
    await page.waitForTimeout(500);
    const shown = await status(page);
    assert.ok(shown.paused, '"Paused" stays until a touch once the tab is visible again');
    assert.strictEqual(shown.gameTime, paused.gameTime);
    await new Touch(page).tap(TOUCH_AREA.x, TOUCH_AREA.y);
    const resumed = await waitStatus(page, (s) => !s.paused);
    await page.waitForTimeout(500);
    assert.ok((await status(page)).gameTime > resumed.gameTime, 'game time goes on after the touch');
    assert.deepStrictEqual(errors, []);
    await context.close();
});

test('a second finger is ignored while the first is down', TIMEOUT, async () => {
    const { page, errors, context } = await openRun();
    const touch = new Touch(page);
    await touch.press(1, TOUCH_AREA.x, TOUCH_AREA.y);
    await page.waitForTimeout(200);
    await touch.press(2, BACK.x, BACK.y);  // would leave the run if it counted
    await page.waitForTimeout(100);
    await touch.release(2);
    await page.waitForTimeout(200);
    await touch.release(1);
    await page.waitForTimeout(500);
    assert.strictEqual((await status(page)).screen, 'run');
    // The first finger's press on the back button, with a second finger
    // touching and lifting elsewhere meanwhile, is still a tap on it.
    await touch.press(1, BACK.x, BACK.y);
    await page.waitForTimeout(100);
    await touch.press(2, TOUCH_AREA.x, TOUCH_AREA.y);
    await page.waitForTimeout(100);
    await touch.release(2);
    await page.waitForTimeout(100);
    await touch.release(1);
    const s = await waitStatus(page, (st) => st.screen !== 'run', 10000);
    assert.notStrictEqual(s.screen, 'run');
    assert.deepStrictEqual(errors, []);
    await context.close();
});
