// The share page (web/) in Debian's Chromium, headless, served from 127.0.0.1 by a small server
// started here. Screenshots of each case go to build/web-test/ (TALLYROW_WEB_SHOTS overrides).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs/promises";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { chromium } from "playwright-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const web = path.join(root, "web");
const web_file = pathToFileURL(web).href + "/";
const shots = process.env.TALLYROW_WEB_SHOTS ?? path.join(root, "build", "web-test");
const browser_path = process.env.TALLYROW_CHROMIUM ?? "/usr/bin/chromium";

const TYPES = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".otf": "font/otf",
    ".txt": "text/plain; charset=utf-8",
};

const b64url = (text) => Buffer.from(text, "utf8").toString("base64url");

// The page's folder as plain files, as it is published; anything else is 404.
function serve() {
    const server = http.createServer(async (request, response) => {
        const url = new URL(request.url, "http://127.0.0.1");
        let name = decodeURIComponent(url.pathname);
        if (name.endsWith("/")) name += "index.html";
        const file = path.join(web, path.normalize(name));
        try {
            if (!file.startsWith(web + path.sep)) throw new Error("outside");
            const body = await fs.readFile(file);
            response.writeHead(200, { "content-type": TYPES[path.extname(file)] ?? "application/octet-stream" });
            response.end(body);
        } catch {
            response.writeHead(404);
            response.end();
        }
    });
    return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

let server;
let origin;
let context;
let profile;
const requests = []; // every request the browser made, with its status
const problems = []; // page errors and console errors (a blocked load shows up here)

before(async () => {
    server = await serve();
    origin = `http://127.0.0.1:${server.address().port}`;
    await fs.mkdir(shots, { recursive: true });
    profile = await fs.mkdtemp(path.join(os.tmpdir(), "tallyrow-chromium-"));
    context = await chromium.launchPersistentContext(profile, {
        executablePath: browser_path,
        headless: true,
        chromiumSandbox: false,
        args: [
            "--headless",
            "--no-sandbox",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
        ],
        viewport: { width: 430, height: 860 },
    });
    // The page's own files opened from disk answer without a status: only the served ones count.
    context.on("request", (r) => {
        if (!r.url().startsWith(web_file)) requests.push({ url: r.url(), status: null, request: r });
    });
    // The status is taken from the response event itself: asking a finished request for its
    // response afterwards can fail once its page has closed, after the test is over.
    context.on("response", (response) => {
        const entry = requests.find((e) => e.request === response.request());
        if (entry) entry.status = response.status();
    });
    // Nothing may leave the page's own server: anything else is refused and noted.
    await context.route("**/*", (route) => {
        const url = route.request().url();
        return url.startsWith(origin + "/") || url.startsWith(web_file) ? route.continue() : route.abort();
    });
});

after(async () => {
    await context?.close();
    server?.close();
    if (profile) await fs.rm(profile, { recursive: true, force: true });
});

// The page at `hash`, served, or opened from its file with `base` = web_file. Every address it
// asks for is in page.asked.
async function open(hash, scheme = "light", base = `${origin}/`) {
    const page = await context.newPage();
    page.asked = [];
    page.on("request", (r) => page.asked.push(r.url()));
    page.on("pageerror", (e) => problems.push(`${hash}: ${e.message}`));
    page.on("console", (m) => m.type() === "error" && problems.push(`${hash}: ${m.text()}`));
    await page.emulateMedia({ colorScheme: scheme });
    await page.goto(`${base}${base === web_file ? "index.html" : ""}${hash}`, { waitUntil: "load" });
    await page.evaluate(() => document.fonts.ready);
    return page;
}

async function shot(page, name) {
    await page.screenshot({ path: path.join(shots, `${name}.png`), fullPage: true });
}

const labels = (page, selector) =>
    page.$$eval(selector, (es) => es.map((e) => e.getAttribute("aria-label")));

const fill = (page, selector) =>
    page.$eval(selector, (e) => getComputedStyle(e).fill);

test("the shared table of codes reads in the browser as in the game", async () => {
    const cases = JSON.parse(await fs.readFile(path.join(root, "tests/core/share_codes.json"), "utf8"));
    const page = await open("");
    const got = await page.evaluate((inputs) => {
        return inputs.map((input) => {
            const d = decode_code(input);
            if (!d) return { refused: true };
            const o = {
                digits: d.puzzle.digits.join(""),
                target: d.puzzle.target.toString(),
                ops: d.puzzle.ops.join(""),
                solution: d.puzzle.solution.join(""),
            };
            if (d.seconds !== null) o.seconds = d.seconds;
            return o;
        });
    }, cases.map((c) => c.input));
    for (const [i, c] of cases.entries()) {
        const want = c.refused
            ? { refused: true }
            : { digits: c.digits, target: String(c.target), ops: c.ops, solution: c.solution };
        if (!c.refused && c.seconds !== undefined) want.seconds = c.seconds;
        assert.deepEqual(got[i], want, `${c.input} (${c.note})`);
    }
    await page.close();
});

test("a shared code shows 4 2 7 1 = 35 and the time to beat 0:42", async () => {
    const page = await open("#NDI3MT0zNX40Mg");
    await shot(page, "puzzle-autumn");
    assert.equal(await page.getAttribute("body", "data-view"), "puzzle");
    assert.ok(await page.isVisible("#puzzle"));
    assert.ok(await page.isHidden("#about"));
    assert.equal(await page.getAttribute(".board", "aria-label"), "4 2 7 1 = 35");
    assert.deepEqual(await labels(page, ".row .block"), ["4", "2", "7", "1"]);
    assert.deepEqual(await page.$$eval(".row text", (es) => es.map((e) => e.textContent)), ["4", "2", "7", "1"]);
    assert.deepEqual(await labels(page, ".tail .block"), ["=", "3", "5"]);
    assert.deepEqual(await labels(page, ".tray .block"), ["×", "÷", "+", "−"]);
    assert.equal(await page.$$eval(".count", (es) => es.length), 0, "every kind fills every gap");
    assert.ok(await page.isVisible(".challenge"));
    assert.equal(await page.textContent(".challenge .time"), "0:42");
    assert.equal(await page.textContent(".lead .beat"), " The time to beat is 0:42.");

    // The row reads left to right on one line; the sign and target follow it.
    const boxes = await page.$$eval(".row .block, .tail .block", (es) =>
        es.map((e) => e.getBoundingClientRect().toJSON()));
    for (let i = 1; i < 4; ++i) {
        assert.ok(boxes[i].x > boxes[i - 1].x && boxes[i].y === boxes[0].y, "row in order");
    }
    assert.ok(boxes[4].y > boxes[3].y, "a narrow window puts the sign and target on a second line");
    await page.setViewportSize({ width: 1280, height: 800 });
    await shot(page, "puzzle-wide");
    const wide = await page.$$eval(".row .block, .tail .block", (es) =>
        es.map((e) => e.getBoundingClientRect().toJSON()));
    for (let i = 1; i < wide.length; ++i) {
        assert.ok(wide[i].x > wide[i - 1].x && wide[i].y === wide[0].y, "a wide window has one line");
    }

    // The autumn palette, in the game's fonts.
    assert.equal(await page.$eval("html", (e) => getComputedStyle(e).backgroundColor), "rgb(231, 233, 220)");
    assert.equal(await fill(page, ".row .block .body"), "rgb(189, 173, 148)");
    assert.equal(await fill(page, ".tray .block .body"), "rgb(132, 60, 61)");
    assert.equal(await fill(page, ".tail .block.sign .body"), "rgb(56, 41, 44)");
    assert.equal(await fill(page, ".row .block text"), "rgb(116, 100, 91)");
    const faces = await page.evaluate(() =>
        [...document.fonts].filter((f) => f.status === "loaded").map((f) => `${f.family} ${f.weight}`));
    assert.ok(faces.includes("Inter 700"), `loaded fonts: ${faces}`);
    assert.ok(faces.includes("Inter 500"), `loaded fonts: ${faces}`);
    await page.close();
});

test("a shared time shows as the time to beat only from 2 seconds on, as in the game", async () => {
    const cases = JSON.parse(await fs.readFile(path.join(root, "tests/core/share_codes.json"), "utf8"));
    const timed = cases.filter((c) => !c.refused && c.seconds !== undefined);
    assert.deepEqual([0, 1, 2].map((t) => timed.some((c) => c.seconds === t)), [true, true, true]);
    for (const c of timed) {
        const page = await open(`#${c.input.slice(c.input.lastIndexOf("#") + 1)}`);
        const beat = c.seconds > 1;
        assert.equal(await page.isVisible(".challenge"), beat, c.note);
        assert.equal(await page.isVisible(".lead .beat"), beat, c.note);
        if (beat) {
            const shown = `${Math.floor(c.seconds / 60)}:${String(c.seconds % 60).padStart(2, "0")}`;
            assert.equal(await page.textContent(".challenge .time"), shown, c.note);
        }
        await page.close();
    }
});

test("opened from a file, the page shows the shared puzzle", async () => {
    const page = await open("#NDI3MT0zNX40Mg", "light", web_file);
    assert.equal(await page.getAttribute("body", "data-view"), "puzzle");
    assert.deepEqual(await labels(page, ".row .block"), ["4", "2", "7", "1"]);
    assert.equal(await page.textContent(".challenge .time"), "0:42");
    assert.ok(page.asked.every((u) => u.startsWith(web_file)), page.asked.join(" "));
    await page.close();
});

test("the screenshots load only when the view that shows them does", async () => {
    const page = await open("#NDI3MT0zNX40Mg");
    const shots_asked = () => page.asked.filter((u) => u.includes("/screenshots/")).length;
    assert.equal(shots_asked(), 0);
    await page.evaluate(() => { location.hash = "nonsense"; });
    await page.waitForSelector("body[data-view=about]");
    await page.waitForFunction(() => [...document.querySelectorAll(".shots img")].every((i) => i.complete));
    assert.equal(shots_asked(), 6);
    await page.close();
});

test("a target line that wraps under the digits is centred", async () => {
    // In a window as narrow as the game's the sign and the target start a second line.
    const page = await open("#NDI3MT0zNQ");
    await shot(page, "puzzle-wrapped");
    const [row, tail, board] = await Promise.all([".row", ".tail", ".board"].map((s) =>
        page.$eval(s, (e) => e.getBoundingClientRect().toJSON())));
    assert.ok(tail.y > row.y, "the target is on a line of its own");
    const centre = (b) => b.x + b.width / 2;
    assert.ok(Math.abs(centre(tail) - centre(board)) < 1, `tail ${centre(tail)}, board ${centre(board)}`);
    assert.ok(Math.abs(centre(row) - centre(board)) < 1, `row ${centre(row)}, board ${centre(board)}`);
    await page.close();
});

test("the button opens the same code in the game", async () => {
    for (const [hash, code] of [
        ["#NDI3MT0zNX40Mg", "NDI3MT0zNX40Mg"],
        ["#from#a#friend#NDI3MT0zNQ", "NDI3MT0zNQ"],
    ]) {
        const page = await open(hash);
        assert.equal(await page.getAttribute("a.open", "href"), `tallyrow:#${code}`);
        assert.equal(await page.textContent("a.open"), "Open in Tallyrow");
        await page.close();
    }
});

test("a short pool shows only its operators, with how often each may be used", async () => {
    const page = await open(`#${b64url("4271=35:+-")}`);
    await shot(page, "puzzle-short-pool");
    assert.deepEqual(await labels(page, ".tray .block"), ["+", "−"]);
    assert.deepEqual(await page.$$eval(".tray .count", (es) => es.map((e) => e.textContent)), ["1", "1"]);
    assert.deepEqual(await page.$$eval(".tray .count", (es) => es.map((e) => e.getAttribute("aria-label"))),
        ["1 time", "1 time"]);
    assert.ok(await page.isHidden(".challenge"), "no time was shared");
    assert.ok(await page.isHidden(".beat"), "no time was shared");
    await page.close();

    const negative = await open(`#${b64url("12=-1")}`);
    assert.deepEqual(await labels(negative, ".tail .block"), ["=", "−", "1"]);
    await negative.close();
});

test("an unreadable or missing code shows what the game is, with its screenshots", async () => {
    const metainfo = await fs.readFile(path.join(root, "data/tallyrow.metainfo.xml.in"), "utf8");
    const named = [...metainfo.matchAll(/@TALLYROW_WEB_ADDRESS@(screenshots\/[a-z]+\.png)</g)].map((m) => m[1]);
    assert.equal(named.length, 6);
    for (const [hash, name] of [
        ["", "about-missing"],
        ["#", null],
        ["#NDI3MT0zNQ==", "about-bad-code"],
        [`#${b64url("12=99")}`, null],
        ["#%F0%9F%98%80", null],
    ]) {
        const page = await open(hash);
        if (name) await shot(page, name);
        assert.equal(await page.getAttribute("body", "data-view"), "about", hash);
        assert.ok(await page.isHidden("#puzzle"), hash);
        assert.ok(await page.isVisible("#about"), hash);
        assert.ok(await page.isVisible("#install"), hash);
        const images = await page.$$eval(".shots img", (es) =>
            es.map((e) => ({ src: e.getAttribute("src"), w: e.naturalWidth, h: e.naturalHeight })));
        assert.deepEqual(images.map((i) => i.src), named, "the files the metainfo names");
        for (const i of images) assert.deepEqual([i.w, i.h], [860, 1720], i.src);
        await page.close();
    }
});

test("a new fragment redraws the page", async () => {
    const page = await open("#nonsense");
    assert.equal(await page.getAttribute("body", "data-view"), "about");
    await page.evaluate(() => { location.hash = "NDI3MT0zNQ"; });
    await page.waitForSelector("body[data-view=puzzle]");
    assert.deepEqual(await labels(page, ".row .block"), ["4", "2", "7", "1"]);
    assert.ok(await page.isHidden(".challenge"));
    await page.close();
});

test("the dark scheme uses the dark palette", async () => {
    const page = await open("#NDI3MT0zNX40Mg", "dark");
    await shot(page, "puzzle-dark");
    assert.equal(await page.$eval("html", (e) => getComputedStyle(e).backgroundColor), "rgb(66, 61, 67)");
    assert.equal(await fill(page, ".row .block .body"), "rgb(184, 179, 175)");
    assert.equal(await fill(page, ".row .block .face"), "rgb(226, 235, 242)");
    assert.equal(await fill(page, ".tray .block .body"), "rgb(143, 95, 92)");
    assert.equal(await fill(page, ".tail .block.sign .body"), "rgb(194, 164, 128)");
    assert.equal(await page.$eval("a.open", (e) => getComputedStyle(e).backgroundColor), "rgb(191, 164, 162)");
    await page.close();

    const about = await open("#NDI3MT0zNQ==", "dark");
    await shot(about, "about-dark");
    assert.equal(await about.$eval("body", (e) => getComputedStyle(e).color), "rgb(194, 164, 128)");
    await about.close();
});

// Last: it looks back over every page the tests above opened.
test("no request leaves the page's own files, and every one is found", async () => {
    assert.ok(requests.length > 0);
    const elsewhere = requests.filter((r) => !r.url.startsWith(origin + "/"));
    assert.deepEqual(elsewhere.map((r) => r.url), []);
    // A request cut off by its page closing (the icon, often) has no status: its file must then
    // have been served to another page. Any answer that came was a 200.
    const served = new Set(requests.filter((r) => r.status === 200).map((r) => r.url));
    const missing = requests.filter((r) => r.status !== 200 && !(r.status === null && served.has(r.url)));
    assert.deepEqual(missing.map((r) => `${r.url} ${r.status}`), []);
    const files = new Set(requests.map((r) => new URL(r.url).pathname));
    for (const f of ["/tallyrow.js", "/style.css", "/fonts/Inter-Medium.otf", "/fonts/Inter-Bold.otf", "/icon.svg"]) {
        assert.ok(files.has(f), `${f} was loaded`);
    }
    assert.deepEqual(problems, []);
});

test("the page carries the game's own fonts and icon, and names this version's package", async () => {
    for (const name of ["Inter-Medium.otf", "Inter-Bold.otf"]) {
        const ours = await fs.readFile(path.join(web, "fonts", name));
        const debian = await fs.readFile(path.join("/usr/share/fonts/opentype/inter", name));
        assert.ok(ours.equals(debian), `web/fonts/${name} is Debian's fonts-inter file`);
    }
    const license = await fs.readFile(path.join(web, "fonts", "OFL.txt"), "utf8");
    assert.match(license, /SIL OPEN FONT LICENSE Version 1\.1/);
    const icon = await fs.readFile(path.join(web, "icon.svg"));
    assert.ok(icon.equals(await fs.readFile(path.join(root, "data/icons/tallyrow.svg"))),
        "web/icon.svg is data/icons/tallyrow.svg");
    const cmake = await fs.readFile(path.join(root, "CMakeLists.txt"), "utf8");
    const version = cmake.match(/project\(tallyrow VERSION ([0-9.]+)/)[1];
    const html = await fs.readFile(path.join(web, "index.html"), "utf8");
    const packages = [...html.matchAll(/tallyrow_([0-9.]+)_amd64\.deb/g)].map((m) => m[1]);
    assert.ok(packages.length > 0);
    for (const v of packages) assert.equal(v, version, "the install commands name this version");
});

// `body` with a page of a browser of its own whose language is `locale`, which fetches nothing but
// the page's server; no script error may happen on the way.
async function with_locale(locale, body) {
    const profile_dir = await fs.mkdtemp(path.join(os.tmpdir(), `tallyrow-chromium-${locale}-`));
    const browser = await chromium.launchPersistentContext(profile_dir, {
        executablePath: browser_path,
        headless: true,
        chromiumSandbox: false,
        args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run"],
        viewport: { width: 430, height: 860 },
        locale,
    });
    await browser.route("**/*", (route) =>
        route.request().url().startsWith(origin + "/") ? route.continue() : route.abort());
    try {
        const page = await browser.newPage();
        const errors = [];
        page.on("pageerror", (e) => errors.push(e.message));
        await body(page);
        assert.deepEqual(errors, []);
    } finally {
        await browser.close();
        await fs.rm(profile_dir, { recursive: true, force: true });
    }
}

test("a German browser gets the page in German from the game's catalogues", async () => {
    await with_locale("de-DE", async (page) => {
        await page.goto(`${origin}/#NDI3MT0zNX40Mg`, { waitUntil: "load" });
        await page.evaluate(() => document.fonts.ready);
        await shot(page, "puzzle-de");
        assert.equal(await page.getAttribute("html", "lang"), "de");
        assert.equal(await page.textContent("#puzzle h1"), "Ein Rätsel für dich");
        assert.equal(await page.textContent(".open"), "In Tallyrow öffnen");
        assert.equal(await page.textContent(".lead .beat"), " Die zu schlagende Zeit ist 0:42.");
        assert.equal(await page.getAttribute(".challenge .marker", "aria-label"), "zu schlagende Zeit");
        // A count the script writes takes the language's plural forms too (Ukrainian has three).
        await page.goto(`${origin}/#${b64url("4271=35:+-")}`, { waitUntil: "load" });
        assert.deepEqual(await page.$$eval(".tray .count", (es) => es.map((e) => e.getAttribute("aria-label"))),
            ["1 Mal", "1 Mal"]);
        const counts = await page.evaluate(() => {
            const { tr_plural } = window.tallyrow_i18n;
            return [[1, "de"], [3, "de"], [1, "uk"], [3, "uk"], [5, "uk"], [11, "uk"], [21, "uk"], [222, "uk"], [111, "uk"], [3, "xx"]]
                .map(([n, lang]) => tr_plural("{1} time", "{1} times", n, lang));
        });
        assert.deepEqual(counts, ["{1} Mal", "{1} Mal", "{1} раз", "{1} рази", "{1} разів", "{1} разів", "{1} раз", "{1} рази",
            "{1} разів", "{1} times"]);
        // The game's own texts are the same in the page: one catalogue for both.
        await page.goto(`${origin}/`, { waitUntil: "load" });
        assert.equal(await page.textContent("#about h1"), "Ein Rechenrätsel für den Linux-Desktop");
        assert.ok((await page.$$eval("#about li", (es) => es.map((e) => e.textContent)))
            .includes("Ein Tagesrätsel, für alle dasselbe, mit einer täglichen Serie"));
        assert.ok((await page.$$eval("figcaption", (es) => es.map((e) => e.textContent))).includes("Spielanleitung"));
        await assert_pictures(page, "de");
        await shot(page, "about-de");
        const picked = await page.evaluate(() => {
            const { pick_language } = window.tallyrow_i18n;
            return [["de-AT"], ["pt"], ["pt-BR"], ["en-GB", "de"], ["xx", "pl"], ["xx"]].map((l) => pick_language(l));
        });
        assert.deepEqual(picked, ["de", "pt_BR", "pt_BR", null, "pl", null]);
    });
});

test("a Portuguese (Portugal) browser gets the Brazilian page, as the game does", async () => {
    await with_locale("pt-PT", async (page) => {
        await page.goto(`${origin}/#NDI3MT0zNX40Mg`, { waitUntil: "load" });
        assert.equal(await page.getAttribute("html", "lang"), "pt-BR");
        assert.equal(await page.textContent("#puzzle h1"), "Um desafio para você");
        assert.equal(await page.getAttribute(".challenge .marker", "aria-label"), "tempo a bater");
        await page.goto(`${origin}/`, { waitUntil: "load" });
        await assert_pictures(page, "pt_BR");
    });
});

// The about view shows the game's screens rendered in `lang`: each of the English pictures' names
// under screenshots/<lang>/, loaded at the English pictures' size, and not the English file.
async function assert_pictures(page, lang) {
    await page.waitForFunction(() => [...document.querySelectorAll(".shots img")].every((i) => i.complete));
    const images = await page.$$eval(".shots img", (es) =>
        es.map((e) => ({ src: e.getAttribute("src"), w: e.naturalWidth, h: e.naturalHeight })));
    assert.equal(images.length, 6);
    for (const i of images) {
        const name = path.basename(i.src);
        assert.equal(i.src, `screenshots/${lang}/${name}`);
        assert.deepEqual([i.w, i.h], [860, 1720], i.src);
        const [own, english] = await Promise.all([i.src, `screenshots/${name}`].map((f) => fs.readFile(path.join(web, f))));
        assert.ok(!own.equals(english), `${i.src} is the English picture`);
    }
}

test("every language of the page has its six pictures", async () => {
    const page = await open("");
    const languages = await page.evaluate(() => Object.keys(window.TALLYROW_TRANSLATIONS));
    await page.close();
    assert.ok(languages.length >= 10, languages.join(" "));
    const english = (await fs.readdir(path.join(web, "screenshots"))).filter((f) => f.endsWith(".png")).sort();
    assert.equal(english.length, 6);
    for (const lang of languages) {
        assert.deepEqual((await fs.readdir(path.join(web, "screenshots", lang))).sort(), english, lang);
    }
});
