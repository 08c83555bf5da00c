// The page in the browser's language, for the languages the game ships: each text of the page
// and its alt, aria-label and description attributes are looked up by their English in
// translations.js (made from the game's catalogues by scripts/page-catalogue). English, and any
// language without a catalogue, leave the page as it is.
//
// A classic script like tallyrow.js (a page opened from a file cannot load modules): its names stay
// inside, and what a test needs is window.tallyrow_i18n.
(() => {
"use strict";
const TRANSLATIONS = window.TALLYROW_TRANSLATIONS || {};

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
        if (translated === undefined) continue;
        const lead = text.match(/^\s*/)[0], trail = text.match(/\s*$/)[0];
        node.nodeValue = (lead ? " " : "") + translated + (trail ? " " : "");
    }
    for (const attribute of ["alt", "aria-label"]) {
        for (const e of doc.querySelectorAll(`[${attribute}]`)) {
            const translated = table[fold(e.getAttribute(attribute))];
            if (translated !== undefined) e.setAttribute(attribute, translated);
        }
    }
    const description = doc.querySelector('meta[name="description"]');
    const translated = description && table[fold(description.content)];
    if (translated) description.content = translated;
    doc.documentElement.lang = lang.replace("_", "-");
}

{
    const lang = pick_language(navigator.languages?.length ? navigator.languages : [navigator.language]);
    if (lang) translate(document, lang);
}

window.tallyrow_i18n = { pick_language, translate };
})();
