#include "material/callsigns.h"

#include <algorithm>

#include "console/printable.h"
#include "console/setup_error.h"
#include "material/prefixes.h"

namespace material {

namespace {

constexpr std::string_view Figures = "0123456789";
constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool Has(std::string_view characters, std::string_view wanted) {
    return wanted.find_first_not_of(characters) == std::string_view::npos;
}

std::string Kept(std::string_view from, std::string_view characters) {
    std::string kept;
    for (const char character : from) {
        if (characters.find(character) != std::string_view::npos) kept += character;
    }
    return kept;
}

// What a form adds after the call.
std::string_view FormSuffix(CallForm form) {
    switch (form) {
    case CallForm::Portable: return "/P";
    case CallForm::Mobile: return "/M";
    case CallForm::LowPower: return "/QRP";
    default: return "";
    }
}

// The characters a form needs besides the call's.
std::string_view FormNeeds(CallForm form) {
    return form == CallForm::Abroad ? std::string_view("/") : FormSuffix(form);
}

std::string Suffix(std::string_view letters, console::Random& random) {
    static const WeightedChoice lengths(SuffixLengthShares);
    const std::size_t length = lengths.Pick(random) + 1;
    std::string suffix;
    for (std::size_t k = 0; k < length; ++k) suffix += letters[PickIndex(random, letters.size())];
    return suffix;
}

[[noreturn]] void NoCall(std::string_view characters, std::string_view reason) {
    throw console::SetupError{"vekmc1: no callsign can be made of " +
                              console::Printable(characters) + ": " + std::string(reason)};
}

}  // namespace

std::string SuffixOfCall(console::Random& random) { return Suffix(Letters, random); }

CallsignDrawer::Choices CallsignDrawer::ChoicesFor(std::string_view characters) {
    Choices choices;
    choices.Figures = Kept(Figures, characters);
    choices.Letters = Kept(Letters, characters);
    if (choices.Figures.empty()) NoCall(characters, "a call takes a figure");
    if (choices.Letters.empty()) NoCall(characters, "a call takes a letter");
    for (const PrefixFamily& family : PrefixFamilies()) {
        if (!Has(characters, family.Lead)) continue;
        if (family.Seconds.empty()) {
            choices.Prefixes.emplace_back(family.Lead);
            choices.PrefixWeights.push_back(family.Calls);
            continue;
        }
        const double share =
            static_cast<double>(family.Calls) / static_cast<double>(family.Seconds.size());
        for (const char second : Kept(family.Seconds, characters)) {
            choices.Prefixes.push_back(std::string(family.Lead) + second);
            choices.PrefixWeights.push_back(share);
        }
    }
    if (choices.Prefixes.empty()) NoCall(characters, "they make no prefix");
    const CallForm forms[] = {CallForm::Plain, CallForm::Portable, CallForm::Mobile,
                              CallForm::LowPower, CallForm::Abroad};
    for (std::size_t k = 0; k < std::size(forms); ++k) {
        if (!Has(characters, FormNeeds(forms[k]))) continue;
        if (forms[k] == CallForm::Abroad && choices.Prefixes.size() < 2) continue;
        choices.Forms.push_back(forms[k]);
        choices.FormWeights.push_back(CallFormShares[k]);
    }
    return choices;
}

CallsignDrawer::CallsignDrawer(std::string_view characters)
    : CallsignDrawer(ChoicesFor(characters)) {}

CallsignDrawer::CallsignDrawer(Choices choices)
    : m_prefixes(std::move(choices.Prefixes)),
      m_prefixChoice(choices.PrefixWeights),
      m_forms(std::move(choices.Forms)),
      m_formChoice(choices.FormWeights),
      m_figures(std::move(choices.Figures)),
      m_letters(std::move(choices.Letters)) {}

std::string CallsignDrawer::HomeCall(std::size_t prefix, console::Random& random) const {
    std::string call = m_prefixes[prefix];
    call += m_figures[PickIndex(random, m_figures.size())];
    return call + Suffix(m_letters, random);
}

std::string CallsignDrawer::Draw(console::Random& random) const {
    const CallForm form = m_forms[m_formChoice.Pick(random)];
    const std::size_t prefix = m_prefixChoice.Pick(random);
    std::string call = HomeCall(prefix, random);
    if (form != CallForm::Abroad) return call + std::string(FormSuffix(form));
    // Operating abroad: the prefix of the country visited, with its figure, comes first.
    std::string visited = m_prefixes[m_prefixChoice.PickOtherThan(random, prefix)];
    visited += m_figures[PickIndex(random, m_figures.size())];
    return visited + "/" + call;
}

}  // namespace material
