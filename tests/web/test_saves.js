// Saves in the browser that last: the persistent-storage answer under the
// settings panel, an export of the saves to a file and an import from one (a
// bad file refused with one line, a good one replacing the saves and
// restarting the game with them), and one game per origin (a second tab says
// the game is open elsewhere and writes nothing; once the first closes, a
// reload plays with its saves), and a storage that refuses the saves told in
// the game's notice and the saves box until a sync works again.
'use strict';

const assert = require('assert');
const fs = require('fs');
const { test, before, after } = require('node:test');

const { Harness, Touch, waitStatus, status, LOGICAL } = require('./harness.js');

const h = new Harness();
const TIMEOUT = { timeout: 120000 };
// "Watch a video: +500" above the main page's start button (placed from the bottom).
const VIDEO = { x: 540, y: LOGICAL.height - (1920 - 1403) };

// The main page's settings button (top right of the top bar).
const SETTINGS = { x: 914, y: 140 };

before(() => h.start());
after(() => h.stop());

test('a second tab of the game is refused and writes nothing; after the first closes it starts by itself', TIMEOUT,
     async () => {
    const context = await h.newContext();
    const first = await h.open('', { context });
    await waitStatus(first.page, (s) => s.screen === 'main');
    assert.strictEqual(await first.page.evaluate(() => window.juicebelt.lock), 'held');

    const second = await h.open('', { context });
    await second.page.waitForSelector('#message', { state: 'visible', timeout: 20000 });
    assert.match(await second.page.textContent('#message'), /already open in another tab/);
    assert.strictEqual(await second.page.evaluate(() => window.juicebelt.lock), 'refused');
    assert.strictEqual(await second.page.evaluate(() => window.juicebelt.ready), false);
    assert.strictEqual((await second.page.evaluate(() => window.juicebelt.status())).frames, 0, 'never started');

    // The first tab earns gold and saves it while the second stays open.
    const before = await status(first.page);
    await new Touch(first.page).tap(VIDEO.x, VIDEO.y);
    const paid = await waitStatus(first.page, (s, gold) => s.gold >= gold + 500 && s.syncRequests > 0, 20000,
                                  before.gold);
    await first.page.waitForTimeout(1000);
    await second.page.waitForTimeout(500);
    assert.deepStrictEqual(first.errors, []);
    assert.deepStrictEqual(second.errors, []);
    await first.page.close();

    // The refused tab was queued for the lock: it starts by itself once the
    // first has gone, with the first tab's saves.
    const started = await waitStatus(second.page, (s) => s.screen === 'main');
    assert.strictEqual(started.gold, paid.gold, 'the queued tab starts with the first tab\'s saves');
    assert.strictEqual(await second.page.evaluate(() => window.juicebelt.lock), 'held');
    assert.strictEqual(await second.page.isHidden('#message'), true);

    await second.page.reload();
    const reloaded = await waitStatus(second.page, (s) => s.screen === 'main');
    assert.strictEqual(reloaded.gold, paid.gold, 'the first tab\'s saves, untouched by the second');
    assert.strictEqual(await second.page.evaluate(() => window.juicebelt.lock), 'held');
    await context.close();
});

test('the settings panel shows the storage answer, exports the saves and imports only a good file', TIMEOUT,
     async () => {
    const { page, errors, context } = await h.open('', { context: await h.browser.newContext(
        Object.assign({ acceptDownloads: true }, { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                                   hasTouch: true, isMobile: true })) });
    const fresh = await waitStatus(page, (s) => s.screen === 'main');
    await new Touch(page).tap(VIDEO.x, VIDEO.y);
    const paid = await waitStatus(page, (s, gold) => s.gold >= gold + 500 && s.syncsDone > 0, 20000, fresh.gold);
    await page.waitForFunction(() => !['unasked', 'asking'].includes(window.juicebelt.persistence), undefined,
                               { timeout: 10000 });

    await new Touch(page).tap(SETTINGS.x, SETTINGS.y);
    await waitStatus(page, (s) => s.screen === 'settings');
    await page.waitForSelector('#saves', { state: 'visible', timeout: 10000 });
    // Headless Chromium may answer either way; the answer is what the panel shows.
    const answer = await page.evaluate(() => window.juicebelt.persistence);
    assert.ok(['granted', 'not granted'].includes(answer), answer);
    assert.match(await page.textContent('#storage-note'), answer === 'granted' ? /will not clear/ : /may clear/);

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-saves')]);
    const exported = JSON.parse(fs.readFileSync(await download.path(), 'utf8'));
    assert.strictEqual(exported.format, 'juicebelt-saves');
    assert.match(exported.files['PlayerInfo.xml'], new RegExp('<PlayerGold>' + paid.gold + '</PlayerGold>'));

    // A save the strict reader refuses: nothing changes, one line says why.
    const bad = JSON.parse(JSON.stringify(exported));
    bad.files['PlayerInfo.xml'] = bad.files['PlayerInfo.xml'].replace(/<PlayerGold>\d+</, '<PlayerGold>A & B<');
    await page.setInputFiles('#import-file', { name: 'bad.json', mimeType: 'application/json',
                                               buffer: Buffer.from(JSON.stringify(bad)) });
    await page.waitForFunction(() => /Not imported/.test(document.getElementById('saves-note').textContent),
                               undefined, { timeout: 10000 });
    assert.match(await page.textContent('#saves-note'), /Not imported: PlayerInfo\.xml: /);
    assert.strictEqual(errors.length, 1, errors.join('\n'));
    assert.match(errors[0], /import of saves refused, nothing changed: PlayerInfo\.xml/);
    assert.strictEqual((await page.evaluate(() => window.juicebelt.status())).gold, paid.gold);
    errors.length = 0;

    // A good file with other gold: imported, stored, and the game starts again with it.
    const good = JSON.parse(JSON.stringify(exported));
    good.files['PlayerInfo.xml'] = good.files['PlayerInfo.xml'].replace(/<PlayerGold>\d+</, '<PlayerGold>4321<');
    await Promise.all([
        page.waitForEvent('load', { timeout: 20000 }),
        page.setInputFiles('#import-file', { name: 'good.json', mimeType: 'application/json',
                                             buffer: Buffer.from(JSON.stringify(good)) }),
    ]);
    const restarted = await waitStatus(page, (s) => s.screen === 'main');
    assert.strictEqual(restarted.gold, 4321);
    await page.reload();
    assert.strictEqual((await waitStatus(page, (s) => s.screen === 'main')).gold, 4321, 'kept in the storage');
    assert.deepStrictEqual(errors, []);
    await context.close();
});

test('a storage that refuses the saves is told in the game and in the saves box until a sync works', TIMEOUT,
     async () => {
    const { page, errors, context } = await h.open('');
    const fresh = await waitStatus(page, (s) => s.screen === 'main');
    assert.strictEqual(fresh.unsaved, false);
    // The browser's storage refuses every sync from here on (as when its quota is used up).
    await page.evaluate(() => {
        const fs = window.Module.FS || window.FS;
        window.realSyncfs = fs.syncfs;
        fs.syncfs = (populate, done) => {
            if (populate) return window.realSyncfs.call(fs, populate, done);
            const err = new Error('the quota has been exceeded');
            err.name = 'QuotaExceededError';
            setTimeout(() => done(err), 0);
        };
    });
    await new Touch(page).tap(VIDEO.x, VIDEO.y);
    const refused = await waitStatus(page, (s, gold) => s.gold >= gold + 500 && s.unsaved, 20000, fresh.gold);
    assert.match(refused.unsavedError, /QuotaExceededError: the quota has been exceeded/);
    assert.ok(errors.some((e) => /saving to the browser's storage failed/.test(e)), errors.join('\n'));
    errors.length = 0;

    await new Touch(page).tap(SETTINGS.x, SETTINGS.y);
    await waitStatus(page, (s) => s.screen === 'settings');
    await page.waitForSelector('#saves', { state: 'visible', timeout: 10000 });
    await page.waitForFunction(() => /^Progress cannot be saved: /.test(
        document.getElementById('storage-note').textContent), undefined, { timeout: 10000 });
    assert.match(await page.textContent('#storage-note'), /QuotaExceededError.*Free some space, or export the saves/);

    // The storage takes the saves again: the next save's sync works and both notes go.
    await page.evaluate(() => { (window.Module.FS || window.FS).syncfs = window.realSyncfs; });
    await page.keyboard.press('Escape');  // closes the settings panel
    await waitStatus(page, (s) => s.screen === 'main');
    await new Touch(page).tap(VIDEO.x, VIDEO.y);
    await waitStatus(page, (s, gold) => s.gold >= gold + 500 && !s.unsaved, 20000, refused.gold);
    await new Touch(page).tap(SETTINGS.x, SETTINGS.y);
    await waitStatus(page, (s) => s.screen === 'settings');
    await page.waitForFunction(() => !/^Progress cannot be saved/.test(
        document.getElementById('storage-note').textContent), undefined, { timeout: 10000 });
    assert.deepStrictEqual(errors, []);
    await context.close();
});
