// The page in the browser's language, for the languages the game ships: each text of the page
// and its alt, aria-label and description attributes are looked up by their English in
// translations.js (made from the game's catalogues by scripts/page-catalogue). English, and any
// language without a catalogue, leave the page as it is. It runs before tallyrow.js, which asks
// tr_plural for the texts it writes.
//
// A classic script like tallyrow.js (a page opened from a file cannot load modules): its names stay
// inside, and what a test needs is window.tallyrow_i18n.
(() => {
"use strict";
const TRANSLATIONS = window.TALLYROW_TRANSLATIONS || {};
// Each language's plural form for the counts 0 to 199, one digit a count: the catalogue's rule,
// worked out by scripts/page-catalogue since the page may not evaluate it. Past 199 a count takes
// the form of 100 plus its last two digits, as in every language the game ships.
const PLURAL_FORMS = window.TALLYROW_PLURAL_FORMS || {};
let chosen = null;

// The first of the browser's languages that has a catalogue ("de-AT" finds "de", "pt" finds
// "pt_BR"); none when English comes first.
function pick_language(preferred, available = Object.keys(TRANSLATIONS)) {
    for (const tag of preferred) {
        const name = String(tag).replace("-", "_");
        const base = name.split("_")[0].toLowerCase();
        if (base === "en") return null;
        const exact = available.find((a) => a.toLowerCase() === name.toLowerCase());
        if (exact) return exact;
        const same = available.find((a) => a.toLowerCase() === base) ??
            available.find((a) => a.toLowerCase().startsWith(base + "_"));
        if (same) return same;
    }
    return null;
}

const fold = (text) => text.replace(/\s+/g, " ").trim();

// Puts the table's translations into the document, keeping each text's surrounding spaces.
function translate(doc, lang, table = TRANSLATIONS[lang]) {
    if (!table) return;
    const walker = doc.createTreeWalker(doc.body, 4 /* NodeFilter.SHOW_TEXT */);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (node.parentElement?.closest("code, pre, script, style")) continue;
        const text = node.nodeValue;
        const translated = table[fold(text)];
        if (typeof translated !== "string") continue;
        const lead = text.match(/^\s*/)[0], trail = text.match(/\s*$/)[0];
        node.nodeValue = (lead ? " " : "") + translated + (trail ? " " : "");
    }
    for (const attribute of ["alt", "aria-label"]) {
        for (const e of doc.querySelectorAll(`[${attribute}]`)) {
            const translated = table[fold(e.getAttribute(attribute))];
            if (typeof translated === "string") e.setAttribute(attribute, translated);
        }
    }
    const description = doc.querySelector('meta[name="description"]');
    const translated = description && table[fold(description.content)];
    if (typeof translated === "string") description.content = translated;
    doc.documentElement.lang = lang.replace("_", "-");
}

// The form of a count's text, by its English singular and plural, in `lang` (the page's language
// unless told); the English forms where the catalogue has none.
function tr_plural(singular, plural, n, lang = chosen) {
    const forms = lang && TRANSLATIONS[lang]?.[singular];
    const rule = lang && PLURAL_FORMS[lang];
    if (Array.isArray(forms) && rule) {
        const form = forms[Number(rule[n < 200 ? n : 100 + (n % 100)])];
        if (form) return form;
    }
    return n === 1 ? singular : plural;
}

chosen = pick_language(navigator.languages?.length ? navigator.languages : [navigator.language]);
if (chosen) translate(document, chosen);

window.tallyrow_i18n = { pick_language, translate, tr_plural, language: () => chosen };
})();
