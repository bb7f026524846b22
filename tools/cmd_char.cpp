// vyn-tool char: what the character file says of each character of a text, and how
// often each form of its variant group stands in the data.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "encoding/utf.h"
#include "index/index.h"
#include "panel/charinfo.h"
#include "panel/export.h"
#include "tools/toolcommon.h"

namespace vyn::tool {

namespace {

// One output row: what the character file says of a character, paired with the counts that
// CountForms gives for each form of its variant group.
struct CharRecord {
    CharFacts facts;
    std::vector<FormCount> forms;
};

// Encodes a single code point as UTF-8. Both formats use it for the character itself and for each
// variant form.
std::string Utf8Of(char32_t codePoint) {
    std::string text;
    AppendUtf8(text, codePoint);
    return text;
}

// Joins the items with single spaces. An empty list gives an empty string, so a character without
// readings leaves its tsv column empty.
std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += ' ';
        out += item;
    }
    return out;
}

// A tsv field: tabs and line breaks become spaces.
std::string TsvField(std::string field) {
    for (char& c : field) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return field;
}

std::string JsonList(const std::vector<std::string>& items) {
    std::string out = "[";
    // Each item is quoted through JsonText. An empty list gives [].
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + JsonText(items[i]);
    return out + "]";
}

// Unknown numbers are empty in tsv and null in json.
std::string Known(int value, bool known, const char* unknown) {
    // The known flag is passed apart from the value because zero stands for unknown. Residual
    // strokes are printed whenever the radical is known, so a residual count of 0 under a known
    // radical prints 0 and not empty or null.
    return known ? std::to_string(value) : unknown;
}

std::string Tsv(const std::vector<CharRecord>& records) {
    std::string out =
        "char\tcodepoint\tradical\tresidual_strokes\ttotal_strokes\ton\tkun\tmandarin\ttang\t"
        "definition\tvariants\n";
    for (const CharRecord& record : records) {
        const CharFacts& f = record.facts;
        std::string variants;
        for (const FormCount& form : record.forms) {
            if (!variants.empty()) variants += ' ';
            // Each variant form becomes form:pages:hits, and forms are separated by spaces. For
            // example, a form on 12 pages with 30 hits gives the form followed by :12:30.
            variants += Utf8Of(form.form) + ':' + std::to_string(form.pages) + ':' +
                        std::to_string(form.hits);
        }
        // The columns follow the header line's order. The list fields are joined before tab and
        // line breaks are replaced, so one field cannot spill into the next.
        out += Utf8Of(f.codePoint) + '\t' + CodePointName(f.codePoint) + '\t' +
               Known(f.radical, f.radical != 0, "") + '\t' +
               Known(f.residualStrokes, f.radical != 0, "") + '\t' +
               Known(f.totalStrokes, f.totalStrokes != 0, "") + '\t' + TsvField(Joined(f.on)) +
               '\t' + TsvField(Joined(f.kun)) + '\t' + TsvField(Joined(f.mandarin)) + '\t' +
               TsvField(f.tang) + '\t' + TsvField(f.definition) + '\t' + variants + '\n';
    }
    return out;
}

std::string Json(const std::vector<CharRecord>& records) {
    std::string out = "[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CharFacts& f = records[i].facts;
        // Only the first record opens without a comma. Later ones put the comma before their line
        // break, so the array ends with no trailing comma.
        out += i == 0 ? "\n  {" : ",\n  {";
        out += "\"char\": " + JsonText(Utf8Of(f.codePoint)) + ", \"codepoint\": \"" +
               CodePointName(f.codePoint) +
               "\", \"radical\": " + Known(f.radical, f.radical != 0, "null") +
               ", \"residual_strokes\": " + Known(f.residualStrokes, f.radical != 0, "null") +
               ", \"total_strokes\": " + Known(f.totalStrokes, f.totalStrokes != 0, "null") +
               ", \"on\": " + JsonList(f.on) + ", \"kun\": " + JsonList(f.kun) +
               ", \"mandarin\": " + JsonList(f.mandarin) + ", \"tang\": " + JsonText(f.tang) +
               ", \"definition\": " + JsonText(f.definition) + ", \"variants\": [";
        const auto& forms = records[i].forms;
        for (std::size_t k = 0; k < forms.size(); ++k) {
            out += (k ? ", " : "") + std::string("{\"char\": ") + JsonText(Utf8Of(forms[k].form)) +
                   ", \"pages\": " + std::to_string(forms[k].pages) +
                   ", \"hits\": " + std::to_string(forms[k].hits) + "}";
        }
        out += "]}";
    }
    // With no records the output is [] on one line; otherwise the closing bracket gets a line of
    // its own.
    out += records.empty() ? "]\n" : "\n]\n";
    return out;
}

}  // namespace

int CommandChar(int argc, char** argv) {
    Options options;
    std::string problem;
    if (!options.Parse(argc, argv, 2, {"--data", "--format", "--chars"}, {}, problem)) {
        return Usage(problem);
    }
    const auto data = options.Text("--data");
    if (!data) return Usage("char needs --data DIR");
    // The format defaults to tsv.
    const std::string format = options.Text("--format").value_or("tsv");
    if (format != "tsv" && format != "json") return Usage("--format is tsv or json");
    std::u16string text;
    if (!JoinedText(options.Positional(), text)) return Usage("the text is not valid UTF-8");
    const std::vector<char32_t> chars = DistinctChars(text);
    // With no characters there is nothing to look up, so the run ends with the not-found status
    // instead of printing an empty table.
    if (chars.empty()) {
        Complain("the text holds no character");
        return kExitNotFound;
    }

    const auto named = options.Text("--chars");
    // --chars names the character file; without it, the file beside the program is used.
    CCharDictionary dictionary(named ? std::filesystem::path(*named)
                                     : CCharDictionary::FileBeside(ProgramDir(argv[0])));
    // An unreadable file named with --chars is an error, but a missing default file only warns.
    // The run then goes on with empty facts beside the code points and counts.
    if (!dictionary.Available()) {
        if (named) {
            Complain("cannot read the character file " + *named);
            return kExitError;
        }
        Complain("no character file " + std::string(CCharDictionary::kFileName) +
                 " beside the program: code points and counts only");
    }

    CStderrSink sink;
    CIndex index(&sink);
    if (!OpenData(index, *data, IndexScope::kWhole)) return kExitError;

    std::vector<CharRecord> records;
    // Records keep the order of chars, and each pairs the dictionary's facts with the counts of
    // that character's forms in the opened data.
    for (char32_t c : chars) records.push_back({dictionary.Lookup(c), CountForms(index, c)});
    return WriteOut(format == "json" ? Json(records) : Tsv(records));
}

}  // namespace vyn::tool
