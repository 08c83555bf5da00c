// The share page: reads the code after the address's "#" the way the game reads its first
// argument, and draws that puzzle the way the game's board does. Without a readable code the page
// shows what the game is. Everything here runs in the browser; nothing is fetched.
//
// A classic script, not a module: browsers refuse module scripts to a page opened from a file,
// and a saved copy of the page should work as well as the published one.
"use strict";

// ---- Reading a share code ----

const ADD = "+";
const SUB = "-";
const MUL = "*";
const DIV = "/";

// The one order in which operators are listed by kind: pool, puzzle text, tray.
const OPERATOR_ORDER = [MUL, DIV, ADD, SUB];

const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
const U32_MAX = 4294967295;
const I64_MAX = (1n << 63n) - 1n;

function unbase64url(code) {
    if (code.length % 4 === 1) return null;
    const out = [];
    let bits = 0;
    let held = 0;
    for (const c of code) {
        const v = ALPHABET.indexOf(c);
        if (v < 0) return null;
        bits = ((bits << 6) | v) & 0xffffff;
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push((bits >> held) & 0xff);
        }
    }
    // Leftover bits of a final group that make no whole byte are ignored.
    return Uint8Array.from(out);
}

// Decimal digits only, at least one, at most `limit`; null otherwise.
function parse_magnitude(s, limit) {
    if (!/^[0-9]+$/.test(s)) return null;
    const v = BigInt(s);
    return v <= limit ? v : null;
}

function parse_target(s) {
    let negative = false;
    if (s.startsWith("+") || s.startsWith("-")) {
        negative = s[0] === "-";
        s = s.slice(1);
    }
    const m = parse_magnitude(s, negative ? I64_MAX + 1n : I64_MAX);
    if (m === null) return null;
    return negative ? -m : m;
}

function parse_seconds(s) {
    if (s.startsWith("+")) s = s.slice(1);
    const m = parse_magnitude(s, BigInt(U32_MAX));
    return m === null ? null : Number(m);
}

// Four of each operator: as many as any puzzle of up to five digits can use.
function default_ops() {
    return OPERATOR_ORDER.flatMap((op) => [op, op, op, op]);
}

// The exact value of a row (digits and operator characters) as [num, den] in lowest terms, or
// null. A puzzle row has at most five digits 1-9, so every number and every intermediate
// product stays far below 2^53 and plain numbers are exact.
function evaluate(row) {
    const numbers = [];
    const operators = [];
    let current = null;
    for (const t of row) {
        if (typeof t === "number") {
            current = current === null ? t : current * 10 + t;
        } else {
            if (current === null) return null;
            numbers.push(current);
            operators.push(t);
            current = null;
        }
    }
    if (current === null) return null;
    numbers.push(current);

    const terms = [[numbers[0], 1]];
    const pending = [];
    for (let i = 0; i < operators.length; ++i) {
        const next = [numbers[i + 1], 1];
        if (operators[i] === MUL || operators[i] === DIV) {
            const t = apply(operators[i], terms[terms.length - 1], next);
            if (t === null) return null;
            terms[terms.length - 1] = t;
        } else {
            terms.push(next);
            pending.push(operators[i]);
        }
    }
    let value = terms[0];
    for (let j = 0; j < pending.length; ++j) {
        value = apply(pending[j], value, terms[j + 1]);
        if (value === null) return null;
    }
    return value;
}

function gcd(a, b) {
    a = Math.abs(a);
    b = Math.abs(b);
    while (b !== 0) [a, b] = [b, a % b];
    return a;
}

function apply(op, [an, ad], [bn, bd]) {
    let n;
    let d;
    switch (op) {
        case ADD:
            [n, d] = [an * bd + bn * ad, ad * bd];
            break;
        case SUB:
            [n, d] = [an * bd - bn * ad, ad * bd];
            break;
        case MUL:
            [n, d] = [an * bn, ad * bd];
            break;
        default:
            if (bn === 0) return null;
            [n, d] = [an * bd, ad * bn];
    }
    const g = Math.max(gcd(n, d), 1);
    n /= g;
    d /= g;
    return d < 0 ? [-n || 0, -d] : [n || 0, d];
}

function next_permutation(a) {
    let i = a.length - 1;
    while (i > 0 && a[i - 1] >= a[i]) --i;
    if (i <= 0) return false;
    let j = a.length - 1;
    while (a[j] <= a[i - 1]) --j;
    [a[i - 1], a[j]] = [a[j], a[i - 1]];
    a.splice(i, a.length - i, ...a.slice(i).reverse());
    return true;
}

// The first row, arrangements in ascending order and fillings in ascending order, that uses
// every digit once, at least one operator, no more operators of a kind than the pool holds, and
// has the value `target` (a BigInt); null when there is none.
function solve(digits, target, pool) {
    const arrangement = [...digits].sort((a, b) => a - b);
    const kinds = OPERATOR_ORDER.filter((op) => pool.includes(op));
    const available = Object.fromEntries(
        kinds.map((op) => [op, pool.filter((p) => p === op).length]),
    );
    const base = kinds.length + 1;
    const fillings = base ** (arrangement.length - 1);
    do {
        for (let f = 1; f < fillings; ++f) {
            const row = [arrangement[0]];
            const used = {};
            let rest = f;
            let over = false;
            for (let j = 1; j < arrangement.length; ++j) {
                const c = rest % base;
                rest = (rest - c) / base;
                if (c > 0) {
                    const op = kinds[c - 1];
                    used[op] = (used[op] || 0) + 1;
                    over ||= used[op] > available[op];
                    row.push(op);
                }
                row.push(arrangement[j]);
            }
            if (over) continue;
            const value = evaluate(row);
            if (value && value[1] === 1 && BigInt(value[0]) === target) return row;
        }
    } while (next_permutation(arrangement));
    return null;
}

// The puzzle a text such as "4271=35" or "4271=35:+++---" names, or null.
function parse_puzzle_text(text) {
    let head = text;
    let pool = default_ops();
    const colon = text.indexOf(":");
    if (colon >= 0) {
        head = text.slice(0, colon);
        const tail = text.slice(colon + 1);
        if ([...tail].some((c) => !OPERATOR_ORDER.includes(c))) return null;
        pool = OPERATOR_ORDER.flatMap((op) => {
            const seen = [...tail].filter((c) => c === op).length;
            return Array(Math.min(seen, 4)).fill(op);
        });
        if (pool.length === 0) return null;
    }
    const eq = head.indexOf("=");
    if (eq < 0) return null;
    const digit_part = head.slice(0, eq);
    if (!/^[1-9]{2,5}$/.test(digit_part)) return null;
    const digits = [...digit_part].map(Number);
    const target = parse_target(head.slice(eq + 1));
    if (target === null) return null;
    const solution = solve(digits, target, pool);
    if (solution === null) return null;
    return { digits, solution, target, ops: pool };
}

// A whole link (the part after its last "#") or a bare code: { puzzle, seconds } or null.
function decode_code(input) {
    const code = input.slice(input.lastIndexOf("#") + 1);
    const bytes = unbase64url(code);
    if (bytes === null) return null;
    let text;
    try {
        // ignoreBOM keeps a leading byte order mark as text, which no puzzle text accepts.
        text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
    } catch {
        return null;
    }
    let seconds = null;
    const tilde = text.indexOf("~");
    if (tilde >= 0) {
        seconds = parse_seconds(text.slice(tilde + 1));
        if (seconds === null) return null;
        text = text.slice(0, tilde);
    }
    const puzzle = parse_puzzle_text(text);
    if (puzzle === null) return null;
    return { puzzle, seconds };
}

// "1:15" for 75 seconds; minutes are neither padded nor limited.
function time_text(seconds) {
    const minutes = Math.floor(seconds / 60);
    return `${minutes}:${String(seconds % 60).padStart(2, "0")}`;
}

// ---- Drawing the puzzle ----

// A count's text in the page's language (i18n.js, loaded before this script), with "{1}" replaced
// by the count. scripts/page-catalogue finds these texts by this name for the catalogues.
function tr_plural(singular, plural, n) {
    const i18n = window.tallyrow_i18n;
    const pattern = i18n ? i18n.tr_plural(singular, plural, n) : n === 1 ? singular : plural;
    return pattern.replaceAll("{1}", String(n));
}

const SVG = "http://www.w3.org/2000/svg";
const SYMBOLS = { [MUL]: "×", [DIV]: "÷", [ADD]: "+", [SUB]: "−" };

function svg_element(name, attributes) {
    const e = document.createElementNS(SVG, name);
    for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, String(v));
    return e;
}

// A block on a grid of 27.4 units, seen slightly from the lower left: a shaded silhouette, a
// face tinted towards the light colour, and the pure body inside a light rim.
function block(kind, label) {
    const s = 27.4;
    const d = 2.4;
    const svg = svg_element("svg", { viewBox: `0 0 ${s} ${s}`, class: `block ${kind}` });
    svg.setAttribute("role", "img");
    svg.setAttribute("aria-label", label);
    const silhouette = [
        [d, 0], [s, 0], [s, s - d], [s - d, s], [0, s], [0, d],
    ].map((p) => p.join(",")).join(" ");
    svg.append(
        svg_element("polygon", { points: silhouette, class: "shade" }),
        svg_element("rect", { x: d, y: 0, width: s - d, height: s - d, class: "tint" }),
        svg_element("rect", { x: d + 1, y: 1, width: s - d - 2, height: s - d - 2, class: "body" }),
    );
    return svg;
}

// Strokes of length 20 and thickness 2.5 around the face centre (14.9, 12.5).
function stroke(svg, x1, y1, x2, y2) {
    svg.append(svg_element("line", { x1, y1, x2, y2, class: "symbol" }));
}

function digit_block(digit, kind = "digit") {
    const svg = block(kind, String(digit));
    svg.append(svg_element("rect", { x: 5.4, y: 3, width: 19, height: 19, class: "face" }));
    const text = svg_element("text", { x: 14.9, y: 12.5, class: "digit-text" });
    text.textContent = String(digit);
    svg.append(text);
    return svg;
}

function operator_block(op, kind = "operator") {
    const svg = block(kind, SYMBOLS[op]);
    const [cx, cy, h] = [14.9, 12.5, 10];
    const diagonal = h * Math.SQRT1_2;
    switch (op) {
        case ADD:
            stroke(svg, cx - h, cy, cx + h, cy);
            stroke(svg, cx, cy - h, cx, cy + h);
            break;
        case SUB:
            stroke(svg, cx - h, cy, cx + h, cy);
            break;
        case MUL:
            stroke(svg, cx - diagonal, cy - diagonal, cx + diagonal, cy + diagonal);
            stroke(svg, cx + diagonal, cy - diagonal, cx - diagonal, cy + diagonal);
            break;
        default:
            stroke(svg, cx - h, cy, cx + h, cy);
            svg.append(svg_element("circle", { cx, cy: cy - 6.5, r: 2.8, class: "dot" }));
            svg.append(svg_element("circle", { cx, cy: cy + 6.5, r: 2.8, class: "dot" }));
    }
    return svg;
}

function sign_block() {
    const svg = block("sign", "=");
    for (const dy of [-4.5, 4.5]) stroke(svg, 4.9, 12.5 + dy, 24.9, 12.5 + dy);
    return svg;
}

function element(name, className, ...children) {
    const e = document.createElement(name);
    if (className) e.className = className;
    e.append(...children);
    return e;
}

// The tray offers each kind the pool holds; a kind that may be used fewer times than the puzzle
// has gaps carries its count.
function draw_tray(tray, puzzle) {
    const gaps = puzzle.digits.length - 1;
    tray.replaceChildren();
    for (const op of OPERATOR_ORDER) {
        const count = Math.min(puzzle.ops.filter((o) => o === op).length, gaps);
        if (count === 0) continue;
        const slot = element("span", "slot", operator_block(op));
        if (count < gaps) {
            const badge = element("span", "count", String(count));
            badge.setAttribute("aria-label", tr_plural("{1} time", "{1} times", count));
            slot.append(badge);
        }
        tray.append(slot);
    }
}

function draw_puzzle(root, { puzzle, seconds }, code) {
    const target = puzzle.target.toString();
    const board = root.querySelector(".board");
    board.setAttribute("aria-label", `${puzzle.digits.join(" ")} = ${target}`);
    draw_tray(root.querySelector(".tray"), puzzle);
    root.querySelector(".row").replaceChildren(...puzzle.digits.map((d) => digit_block(d)));
    root.querySelector(".tail").replaceChildren(
        sign_block(),
        ...[...target].map((c) => (c === "-" ? operator_block(SUB, "target") : digit_block(c, "target"))),
    );
    // As in the game, a time of 0 or 1 second is no time to beat.
    const beat = seconds !== null && seconds > 1 ? seconds : null;
    for (const e of root.querySelectorAll(".challenge, .beat")) e.hidden = beat === null;
    if (beat !== null) {
        for (const e of root.querySelectorAll(".time")) e.textContent = time_text(beat);
    }
    root.querySelector(".open").href = `tallyrow:#${code}`;
}

// The screenshots weigh far more than the rest of the page: they load only once the view that
// shows them does. They show the game in the page's language (screenshots/<language>/, rendered
// with each catalogue), or in English where that language has none.
function load_screenshots(doc) {
    const lang = window.tallyrow_i18n?.language?.();
    for (const img of doc.querySelectorAll("img[data-src]")) {
        const english = img.dataset.src;
        img.removeAttribute("data-src");
        if (lang) {
            img.addEventListener("error", () => { img.src = english; }, { once: true });
            img.src = english.replace(/^screenshots\//, `screenshots/${lang}/`);
        } else {
            img.src = english;
        }
    }
}

// Shows the puzzle of the address's fragment, or what the game is when it has none that reads.
function show(doc, hash) {
    const code = hash.slice(hash.lastIndexOf("#") + 1);
    const decoded = hash.includes("#") ? decode_code(hash) : null;
    const puzzle = doc.getElementById("puzzle");
    const about = doc.getElementById("about");
    if (decoded) draw_puzzle(puzzle, decoded, code);
    puzzle.hidden = !decoded;
    about.hidden = !!decoded;
    if (!decoded) load_screenshots(doc);
    doc.body.dataset.view = decoded ? "puzzle" : "about";
}

if (typeof document !== "undefined") {
    const update = () => show(document, location.hash);
    window.addEventListener("hashchange", update);
    update();
}
