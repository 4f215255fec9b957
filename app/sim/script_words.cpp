/*
 * Cuts script lines into words and turns words into values. Splitting leaves quotes and ${NAME}
 * untouched; they are resolved only when a command asks for a text or JSON value, so the raw line
 * can also be handed on from a given word. Bad input ends in a ScriptError that quotes the word or
 * names the variable. The JSON comparison at the end allows for rounding in numbers.
 */
#include "app/sim/script_words.h"

#include <cmath>
#include <cstdlib>

namespace vestro {

using Json = nlohmann::json;

std::vector<std::string> splitScriptLine(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        // A # starts a comment only where a word would begin, so "a#b" stays one word.
        if (i >= line.size() || line[i] == '#') break;
        std::size_t start = i;
        if (line[i] == '"') {
            ++i;
            // A quote right after a backslash belongs to the text and doesn't close it.
            while (i < line.size() && (line[i] != '"' || line[i - 1] == '\\'))
                ++i;
            if (i >= line.size()) throw ScriptError("unterminated quoted text");
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
        }
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Has to skip words by the same blank and quote rules as splitScriptLine, or the text would start
// at a different word than the argument index says. For n = 2, the line set x {"a": 1} gives {"a":
// 1} with its inner blanks kept.
std::string wordsAfter(const std::string& line, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) return "";
        if (line[pos] == '"') {
            auto end = pos + 1;
            while (end < line.size() && (line[end] != '"' || line[end - 1] == '\\'))
                ++end;
            pos = end + 1;
        } else {
            pos = line.find_first_of(" \t", pos);
            if (pos == std::string::npos) return "";
        }
    }
    pos = line.find_first_not_of(" \t", pos);
    return pos == std::string::npos ? "" : line.substr(pos);
}

namespace {

/// The whole word read by parse(word, used), or a ScriptError saying what it is not.
template <class Parse> auto parseWhole(const std::string& s, const char* what, Parse parse) {
    try {
        std::size_t used = 0;
        auto v = parse(s, used);
        // The standard parsers stop at the first character they can't use: "3px" reads as 3 with
        // one of three characters used, so it is refused here. Out-of-range values throw on their
        // own and get the same message.
        if (used != s.size()) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        throw ScriptError("'" + s + "' is not " + what);
    }
}

} // namespace

float scriptNumber(const std::string& s) {
    return parseWhole(s, "a number",
                      [](const std::string& w, std::size_t& used) { return std::stof(w, &used); });
}

int scriptInteger(const std::string& s) {
    return parseWhole(s, "an integer",
                      [](const std::string& w, std::size_t& used) { return std::stoi(w, &used); });
}

bool scriptBoolean(const std::string& s) {
    if (s == "true") return true;
    if (s == "false") return false;
    throw ScriptError("'" + s + "' is not true or false");
}

namespace {

/// Replaces each ${NAME} by the environment variable NAME (an unset one is an error).
std::string expandEnvironment(const std::string& s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto start = s.find("${", i);
        if (start == std::string::npos) break;
        auto end = s.find('}', start);
        // A "${" without a closing brace is kept as plain text.
        if (end == std::string::npos) break;
        out += s.substr(i, start - i);
        std::string name = s.substr(start + 2, end - start - 2);
        const char* v = std::getenv(name.c_str());
        if (!v) throw ScriptError("the environment variable " + name + " is not set");
        // The value is appended and the scan moves on behind the brace, so a ${...} inside the
        // value isn't expanded again.
        out += v;
        i = end + 1;
    }
    return out + s.substr(i);
}

} // namespace

std::string scriptText(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"') {
        try {
            // Decoded first and expanded afterwards, so quotes or backslashes in a variable's
            // value need no escaping.
            return expandEnvironment(Json::parse(s).get<std::string>());
        } catch (const ScriptError&) {
            // ScriptError is a std::exception too; without this rethrow an unset variable would be
            // reported as bad quoted text.
            throw;
        } catch (const std::exception&) {
            throw ScriptError("bad quoted text " + s);
        }
    }
    return expandEnvironment(s);
}

Json scriptJson(const std::string& raw) {
    // Expanded before parsing, unlike scriptText, so a variable holding 3 yields the number 3 and
    // not a text.
    std::string s = expandEnvironment(raw);
    try {
        return Json::parse(s);
    } catch (const std::exception&) {
        return Json(s); // a bare word compares as a text
    }
}

bool sameJson(const Json& a, const Json& b) {
    // The tolerance is absolute: 1 and 1.00005 are equal, 1 and 1.001 are not.
    if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) <= 1e-4;
    if (a.is_array() && b.is_array() && a.size() == b.size()) {
        // Goes element by element so that the tolerance also reaches numbers in nested arrays;
        // arrays of different length fall through to the plain comparison and differ.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameJson(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

} // namespace vestro
