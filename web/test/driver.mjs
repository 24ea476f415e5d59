// The page's three browser engines behind one small interface, so that each
// test is written once: Debian's Chromium and Firefox ESR through
// puppeteer-core (the DevTools protocol and WebDriver BiDi), and WebKitGTK's
// MiniBrowser through its WebDriver server, under a virtual X server.
//
//   const browser = await openBrowser('webkit');
//   const page = await browser.open(url, { width: 1280, height: 900 });
//   await page.click('#run'); await page.press('Control+Enter');
//   const said = await page.evaluate((id) => document.getElementById(id).textContent, 'status');
//
// Every action is made of what all three give: scripts run in the page,
// the pointer moved to a point and pressed, keys pressed, a file set on an
// input, a screenshot, the window's size. What only some give is in
// `browser.can`, and a test that needs it says so: a page opened in a dark
// colour scheme (Chromium emulates it, MiniBrowser runs dark), a download
// to a folder (Chromium), a window as narrow as a phone's (MiniBrowser's
// window is at least 447 px wide). Nothing any engine does by itself reaches the
// network: Chromium's background services are off, Firefox runs with
// puppeteer's profile, which turns off its own, and MiniBrowser has none.
import puppeteer from 'puppeteer-core';
import { spawn } from 'node:child_process';
import { accessSync, constants, existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Where each engine is, which Debian package brings it, and how to start it.
const ENGINE_TABLE = {
    chromium: { tools: [process.env.CHROMIUM ?? '/usr/bin/chromium'], packages: 'chromium', start: startPuppeteer },
    firefox: { tools: [process.env.FIREFOX ?? '/usr/bin/firefox-esr'], packages: 'firefox-esr', start: startPuppeteer },
    webkit: {
        tools: [process.env.WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver', process.env.XVFB ?? '/usr/bin/Xvfb'],
        packages: 'webkit2gtk-driver xvfb',
        start: startWebKit,
    },
};
export const ENGINES = Object.keys(ENGINE_TABLE);

// The engines to test: ENGINES=firefox,webkit picks some.
export function enginesChosen() {
    const chosen = (process.env.ENGINES ?? ENGINES.join(',')).split(',').filter(Boolean);
    for (const engine of chosen)
        if (!ENGINE_TABLE[engine])
            throw new Error(`no engine "${engine}": ${ENGINES.join(', ')}`);
    return chosen;
}

function runnable(path) {
    try {
        accessSync(path, constants.X_OK);
        return true;
    } catch {
        return false;
    }
}

// Why the engine cannot run here, in words that say what to install, or null.
export function missing(engine) {
    const { tools, packages } = ENGINE_TABLE[engine];
    const absent = tools.filter((tool) => !runnable(tool));
    if (absent.length === 0 && (engine !== 'webkit' || miniBrowser()))
        return null;
    return `${engine}: ${absent.join(', ') || 'MiniBrowser'} not installed (apt-get install ${packages})`;
}

// MiniBrowser, which WebKitGTK's library package installs beside itself.
function miniBrowser() {
    if (process.env.MINIBROWSER)
        return process.env.MINIBROWSER;
    for (const arch of existsSync('/usr/lib') ? readdirSync('/usr/lib') : []) {
        const dir = join('/usr/lib', arch);
        for (const lib of existsSync(dir) && arch.includes('-linux-') ? readdirSync(dir) : []) {
            const path = join(dir, lib, 'MiniBrowser');
            if (lib.startsWith('webkit2gtk-') && runnable(path))
                return path;
        }
    }
    return null;
}

// Keys by the names of KeyboardEvent.key, for WebDriver's key actions.
const WEBDRIVER_KEYS = {
    Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A',
    Escape: '\uE00C', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011',
    ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Delete: '\uE017',
    F8: '\uE038', Meta: '\uE03D',
};

// "Control+Shift+ArrowRight" as its keys, modifiers first; "+" is itself.
function keysOf(chord) {
    return chord === '+' ? ['+'] : chord.split('+').map((key) => (key === '' ? '+' : key));
}

// What a page gives beyond its back end's few primitives, the same in
// every engine. `driver` has: evaluate(source, args), pointer(actions),
// keys(actions), setFile(selector, path), screenshot(), resize(w, h),
// goto(url), close().
function pageOf(driver, engine) {
    const page = {
        engine,
        // fn (a function, or a function's source) runs in the page with
        // args (JSON values); its result comes back as JSON, undefined as null
        async evaluate(fn, ...args) {
            const value = await driver.evaluate(String(fn), args);
            return value === undefined ? null : value;
        },
        // waits in the page for fn(arg) to be truthy, and returns it
        waitFor(fn, arg = null, timeout = 60000) {
            // (the test's source put in the poller's: the page's policy
            // allows no eval)
            return page.evaluate(`(a, ms) => new Promise((resolve, reject) => {
                const test = ${fn};
                const until = Date.now() + ms;
                const tick = () => {
                    let value;
                    try {
                        value = test(a);
                    } catch (error) {
                        reject(error);
                        return;
                    }
                    if (value)
                        resolve(value);
                    else if (Date.now() > until)
                        reject(new Error('still false after ' + ms + ' ms: ' + ${JSON.stringify(String(fn))}));
                    else
                        setTimeout(tick, 20);
                };
                tick();
            })`, arg, timeout);
        },
        waitForSelector(selector, timeout) {
            return page.waitFor((sel) => document.querySelector(sel) !== null, selector, timeout);
        },
        text(selector) {
            return page.evaluate((sel) => document.querySelector(sel)?.textContent ?? null, selector);
        },
        attribute(selector, name) {
            return page.evaluate((sel, n) => document.querySelector(sel)?.getAttribute(n) ?? null, selector, name);
        },
        count(selector) {
            return page.evaluate((sel) => document.querySelectorAll(sel).length, selector);
        },
        // the nth element that matches, scrolled into view: the centre of
        // its box, in the window's coordinates, once the page has drawn
        // the scroll where there was one
        async centre(selector, nth = 0) {
            const point = await page.evaluate(async (sel, k) => {
                const element = document.querySelectorAll(sel)[k];
                if (!element)
                    return null;
                const before = element.getBoundingClientRect();
                element.scrollIntoView({ block: 'center', inline: 'center' });
                let box = element.getBoundingClientRect();
                if (box.top !== before.top || box.left !== before.left) {
                    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
                    box = element.getBoundingClientRect();
                }
                return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
            }, selector, nth);
            if (!point)
                throw new Error(`no element ${selector} [${nth}]`);
            return point;
        },
        move(x, y) {
            return driver.pointer([{ type: 'pointerMove', x, y }]);
        },
        down() {
            return driver.pointer([{ type: 'pointerDown' }]);
        },
        up() {
            return driver.pointer([{ type: 'pointerUp' }]);
        },
        // (the move first, on its own: WebKit may press where the pointer
        // was before a move in the same actions)
        async clickAt(x, y) {
            await driver.pointer([{ type: 'pointerMove', x, y }]);
            await driver.pointer([{ type: 'pointerDown' }, { type: 'pointerUp' }]);
        },
        // drags from one point to another in `steps` moves
        async drag(from, to, steps = 4) {
            const moves = [];
            for (let i = 1; i <= steps; i++)
                moves.push({ type: 'pointerMove', x: Math.round(from.x + (to.x - from.x) * i / steps), y: Math.round(from.y + (to.y - from.y) * i / steps) });
            await driver.pointer([{ type: 'pointerMove', ...from }, { type: 'pointerDown' }, ...moves, { type: 'pointerUp' }]);
        },
        async click(selector, nth = 0) {
            const { x, y } = await page.centre(selector, nth);
            await page.clickAt(x, y);
        },
        async hover(selector, nth = 0) {
            const { x, y } = await page.centre(selector, nth);
            await page.move(x, y);
        },
        focus(selector, nth = 0) {
            return page.evaluate((sel, k) => document.querySelectorAll(sel)[k].focus(), selector, nth);
        },
        // each chord pressed and let go in turn, to the focused element
        press(...chords) {
            const actions = [];
            for (const chord of chords) {
                const keys = keysOf(chord);
                for (const key of keys)
                    actions.push({ type: 'keyDown', value: key });
                for (const key of keys.reverse())
                    actions.push({ type: 'keyUp', value: key });
            }
            return driver.keys(actions);
        },
        // text typed a character at a time ("\n" as Enter)
        type(text) {
            const actions = [];
            for (const c of text) {
                const key = c === '\n' ? 'Enter' : c;
                actions.push({ type: 'keyDown', value: key }, { type: 'keyUp', value: key });
            }
            return driver.keys(actions);
        },
        // the text of the element (an editor) replaced as a paste replaces
        // a selection of all of it
        async paste(selector, text) {
            await page.focus(selector);
            await page.press('Control+a');
            if (text === '') {
                await page.press('Delete');
                return;
            }
            await page.evaluate((sel, t) => {
                const data = new DataTransfer();
                data.setData('text/plain', t);
                // (Firefox empties the data that a ClipboardEvent is made with)
                const event = new Event('paste', { bubbles: true, cancelable: true });
                Object.defineProperty(event, 'clipboardData', { value: data });
                document.querySelector(sel).dispatchEvent(event);
            }, selector, text);
        },
        // a <select>'s value chosen, as a person's choice tells the page
        select(selector, value) {
            return page.evaluate((sel, v) => {
                const menu = document.querySelector(sel);
                menu.value = v;
                menu.dispatchEvent(new Event('input', { bubbles: true }));
                menu.dispatchEvent(new Event('change', { bubbles: true }));
            }, selector, value);
        },
        async setChecked(selector, checked) {
            if (await page.evaluate((sel) => document.querySelector(sel).checked, selector) !== checked)
                await page.click(selector);
        },
        setFile(selector, path) {
            return driver.setFile(selector, path);
        },
        async screenshot(path) {
            writeFileSync(path, await driver.screenshot());
        },
        // the window's inner size
        resize(width, height) {
            return driver.resize(width, height);
        },
        async goto(url) {
            await driver.goto(url);
            await driver.watch?.();
        },
        // page errors and content security policy violations seen so far
        problems() {
            return page.evaluate(() => window.__problems ?? ['the page was not watched']);
        },
        close() {
            return driver.close();
        },
    };
    return page;
}

// Watches the page for errors, rejections and policy violations, in
// window.__problems. (Run by the driver, not by the page: its policy lets
// no inline script in.)
function watchProblems() {
    if (window.__problems)
        return;
    window.__problems = [];
    const note = (text) => window.__problems.push(text);
    window.addEventListener('error', (event) => note(`error: ${event.message}`));
    window.addEventListener('unhandledrejection', (event) => note(`rejection: ${event.reason}`));
    document.addEventListener('securitypolicyviolation', (event) => note(`policy: ${event.violatedDirective} ${event.blockedURI}`));
}

// --- Chromium and Firefox, through puppeteer-core

const ROOT = process.getuid?.() === 0;

async function startPuppeteer(engine) {
    const profile = mkdtempSync(join(tmpdir(), `loopcost-${engine}-`));
    const executablePath = ENGINE_TABLE[engine].tools[0];
    const browser = engine === 'chromium'
        ? await puppeteer.launch({
            browser: 'chrome', executablePath, headless: true, userDataDir: profile,
            // as root (CI) Chromium starts only without its sandbox
            args: [...(ROOT ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync', '--allow-file-access-from-files'],
        })
        : await puppeteer.launch({ browser: 'firefox', executablePath, headless: true, userDataDir: profile });
    const version = await browser.version();
    return {
        engine,
        version,
        can: { colorScheme: engine === 'chromium', download: engine === 'chromium', narrow: true },
        async open(url, { width = 1280, height = 900, colorScheme = 'light' } = {}) {
            const tab = await browser.newPage();
            await tab.setViewport({ width, height });
            if (engine === 'chromium')
                await tab.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: colorScheme }]);
            tab.on('pageerror', (error) => {
                tab.evaluate((text) => window.__problems?.push(`error: ${text}`), String(error?.message ?? error)).catch(() => {});
            });
            tab.on('dialog', (dialog) => {
                tab.evaluate((text) => window.__problems?.push(`dialog: ${text}`), dialog.message()).catch(() => {});
                dialog.dismiss();
            });
            // from before the page's own scripts
            await tab.evaluateOnNewDocument(watchProblems);
            const page = pageOf(puppeteerDriver(tab), engine);
            page.download = async (selector, folder) => {
                const cdp = await tab.createCDPSession();
                await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
                const done = new Promise((resolve) => cdp.on('Browser.downloadProgress', (e) => e.state === 'completed' && resolve()));
                await page.click(selector);
                await done;
            };
            if (url)
                await page.goto(url);
            return page;
        },
        async close() {
            await browser.close();
            rmSync(profile, { recursive: true, force: true });
        },
    };
}

function puppeteerDriver(tab) {
    const mouse = {
        pointerMove: (a) => tab.mouse.move(a.x, a.y),
        pointerDown: () => tab.mouse.down(),
        pointerUp: () => tab.mouse.up(),
    };
    const keyboard = {
        keyDown: (a) => tab.keyboard.down(a.value),
        keyUp: (a) => tab.keyboard.up(a.value),
    };
    return {
        evaluate: (source, args) => tab.evaluate(`(${source})(...${JSON.stringify(args)})`),
        async pointer(actions) {
            for (const a of actions)
                await mouse[a.type](a);
        },
        async keys(actions) {
            for (const a of actions)
                await keyboard[a.type](a);
        },
        async setFile(selector, path) {
            const input = await tab.$(selector);
            await input.uploadFile(path);
        },
        screenshot: () => tab.screenshot({ fullPage: true }),
        resize: (width, height) => tab.setViewport({ width, height }),
        goto: (url) => tab.goto(url),
        close: () => tab.close(),
    };
}

// --- WebKitGTK, through its WebDriver server

function freePort() {
    return new Promise((resolve, reject) => {
        const server = createServer();
        server.on('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

// A virtual X server on a display of its own; resolves to its process and
// display once it takes connections.
function startXvfb() {
    return new Promise((resolve, reject) => {
        const xvfb = spawn(ENGINE_TABLE.webkit.tools[1], ['-displayfd', '3', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp'],
            { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
        let said = '';
        xvfb.stdio[3].on('data', (chunk) => {
            said += chunk;
            if (said.includes('\n'))
                resolve({ xvfb, display: `:${said.trim()}` });
        });
        xvfb.on('error', reject);
        xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it took connections`)));
    });
}

async function startWebKit() {
    const { xvfb, display } = await startXvfb();
    const port = await freePort();
    // (painted on the processor: under a virtual X server WebKit's GPU
    // painting runs on Mesa's software rasteriser, whose painting thread
    // crashed here now and then)
    const server = spawn(ENGINE_TABLE.webkit.tools[0], [`--port=${port}`], {
        stdio: 'ignore',
        env: { ...process.env, DISPLAY: display, WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1', WEBKIT_DISABLE_DMABUF_RENDERER: '1' },
    });
    const base = `http://127.0.0.1:${port}`;
    const stop = () => {
        server.kill('SIGKILL');
        xvfb.kill('SIGKILL');
    };
    // One session at a time (the server allows no more), of one colour
    // scheme; a page is a window of its own in it. The session's first
    // window is kept, blank, while no page uses it: closing a session's
    // last window ends the session.
    let session = null;
    const call = async (method, path, body) => {
        const response = await fetch(`${base}${path}`, {
            method, headers: { 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
        });
        const { value } = await response.json();
        if (value?.error) {
            // a browser that ended takes its session with it: the next
            // page gets a new one
            if (value.error === 'invalid session id' && session?.path && path.startsWith(session.path))
                session = null;
            throw new Error(`WebDriver ${method} ${path}: ${value.error}: ${value.message}`);
        }
        return value;
    };
    for (let tries = 0; ; tries++) {
        try {
            await call('GET', '/status');
            break;
        } catch (error) {
            if (tries > 200) {
                stop();
                throw error;
            }
            await new Promise((resolve) => setTimeout(resolve, 50));
        }
    }
    let version = null;
    const sessionFor = async (colorScheme) => {
        if (session?.colorScheme === colorScheme)
            return session;
        if (session)
            await call('DELETE', session.path).catch(() => {});
        const args = ['--automation', ...(colorScheme === 'dark' ? ['--dark-mode'] : [])];
        const made = await call('POST', '/session', {
            capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser(), args } } },
        });
        version = `MiniBrowser (WebKitGTK ${made.capabilities.browserVersion})`;
        const path = `/session/${made.sessionId}`;
        await call('POST', `${path}/timeouts`, { script: 300000 });
        const first = await call('GET', `${path}/window`);
        session = { path, colorScheme, windows: new Set([first]), current: first, spare: first };
        return session;
    };
    return {
        engine: 'webkit',
        get version() {
            return version;
        },
        can: { colorScheme: true, download: false, narrow: false },
        async open(url, { width = 1280, height = 900, colorScheme = 'light' } = {}) {
            const mine = await sessionFor(colorScheme);
            let window = mine.spare;
            mine.spare = null;
            if (!window) {
                // (a new window is asked of the current one, which must exist)
                if (mine.current === null) {
                    mine.current = mine.windows.values().next().value;
                    await call('POST', `${mine.path}/window`, { handle: mine.current });
                }
                ({ handle: window } = await call('POST', `${mine.path}/window/new`, { type: 'window' }));
                mine.windows.add(window);
            }
            const page = pageOf(webDriver(call, mine, window), 'webkit');
            await page.resize(width, height);
            if (url)
                await page.goto(url);
            return page;
        },
        async close() {
            if (session)
                await call('DELETE', session.path).catch(() => {});
            stop();
        },
    };
}

// The W3C WebDriver commands that the page's actions need, each sent to
// the page's window.
function webDriver(send, session, window) {
    const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
    const { path } = session;
    const call = async (method, command, body) => {
        if (session.current !== window) {
            await send('POST', `${path}/window`, { handle: window });
            session.current = window;
        }
        return send(method, command, body);
    };
    const execute = (source, args) => call('POST', `${path}/execute/async`, {
        script: `const done = arguments[arguments.length - 1];
            Promise.resolve().then(() => (${source})(...Array.prototype.slice.call(arguments, 0, -1)))
                .then((value) => done({ value: value === undefined ? null : value }),
                    (error) => done({ error: String(error && error.stack || error) }));`,
        args,
    }).then((answer) => {
        if (answer.error)
            throw new Error(`in the page: ${answer.error}`);
        return answer.value;
    });
    // (the input's state stays between actions: the pointer where it was
    // moved; every key and button pressed is let go within its actions.
    // WebKit answers before the page has had the events: the actions end
    // once the page has drawn a frame since)
    const perform = async (source) => {
        await call('POST', `${path}/actions`, { actions: [source] });
        await execute('() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))', []);
    };
    return {
        evaluate: execute,
        pointer: (actions) => perform({
            type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
            actions: actions.map((a) => (a.type === 'pointerMove'
                ? { type: 'pointerMove', x: a.x, y: a.y, origin: 'viewport', duration: 0 } : { type: a.type, button: 0 })),
        }),
        keys: (actions) => perform({
            type: 'key', id: 'keyboard',
            actions: actions.map((a) => ({ type: a.type, value: WEBDRIVER_KEYS[a.value] ?? a.value })),
        }),
        async setFile(selector, file) {
            const element = await call('POST', `${path}/element`, { using: 'css selector', value: selector });
            await call('POST', `${path}/element/${element[ELEMENT]}/value`, { text: file });
        },
        async screenshot() {
            return Buffer.from(await call('GET', `${path}/screenshot`), 'base64');
        },
        // the window's outer size set, then mended by what its frame takes
        async resize(width, height) {
            await call('POST', `${path}/window/rect`, { width, height });
            const inner = await execute('() => [window.innerWidth, window.innerHeight]', []);
            if (inner[0] !== width || inner[1] !== height)
                await call('POST', `${path}/window/rect`, { width: 2 * width - inner[0], height: 2 * height - inner[1] });
        },
        goto: (url) => call('POST', `${path}/url`, { url }),
        // (no script runs before the page's own here: the page is watched
        // from the end of its load)
        watch: () => execute(watchProblems.toString(), []),
        // the session's last window left open, blank, for the next page
        async close() {
            if (session.windows.size === 1) {
                await call('POST', `${path}/url`, { url: 'about:blank' });
                session.spare = window;
                return;
            }
            await call('DELETE', `${path}/window`);
            session.windows.delete(window);
            session.current = null;
        },
    };
}

// Starts the engine's browser.
export function openBrowser(engine) {
    return ENGINE_TABLE[engine].start(engine);
}
