// vyn-tool catalog, results and kwic: the panel's catalog listing, search command and
// hit rows without a window.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "encoding/utf.h"
#include "index/datageneration.h"
#include "index/index.h"
#include "index/library.h"
#include "panel/citation.h"
#include "panel/distribution.h"
#include "panel/export.h"
#include "panel/kwicrows.h"
#include "panel/kwictable.h"
#include "panel/navigation.h"
#include "panel/searchcommand.h"
#include "textstore/catalog.h"
#include "textstore/filelist.h"
#include "textstore/foliotable.h"
#include "tools/toolcommon.h"

namespace vyn::tool {

namespace {

}  // namespace

// Lists the catalog of --data. For a library of several data folders given without --folder, each
// member's catalog is loaded in turn into the one CCatalog and printed after its folder=NAME,
// title=TITLE line. Otherwise OneDataFolder picks a single folder and only its catalog is printed.
// A catalog that fails to load ends the command with kExitError.
int CommandCatalog(int argc, char** argv) {
    Options options;
    std::string problem;
    if (!options.Parse(argc, argv, 2, {"--data", "--folder"}, {}, problem)) return Usage(problem);
    auto data = options.Text("--data");
    if (!data) return Usage("catalog needs --data DIR");
    if (!options.Positional().empty()) return Usage("catalog takes no arguments");
    CStderrSink sink;
    CCatalog catalog(&sink);
    const DataArgument argument = ReadDataArgument(*data);
    if (argument.Several() && !options.Text("--folder")) {
        // Each data folder's line, then its own listing.
        std::string out;
        for (const auto& member : argument.members) {
            if (!catalog.LoadCatalog(member / kCatalogFile, {})) return kExitError;
            out += "folder=" + FolderName(member) + "\ttitle=" +
                   Utf16ToUtf8String(FolderTitle(member)) + "\n";
            out += catalog.Listing();
        }
        return WriteOut(out);
    }
    std::string folder;
    if (!OneDataFolder(options, folder)) return kExitError;
    if (!catalog.LoadCatalog(std::filesystem::path(folder) / kCatalogFile, {})) return kExitError;
    return WriteOut(catalog.Listing());
}

namespace {

// The scope of results and kwic in a library: --scope FOLDER or FOLDER:SLOT, or
// none for the whole library.
struct LibraryScope {
    // Index into the folders list that ParseLibraryScope was given; used only when wholeLibrary is
    // false.
    std::size_t folder = 0;
    // Stays true when --scope is absent; ParseLibraryScope sets it to false for any folder it
    // names.
    bool wholeLibrary = true;
    // Empty for --scope FOLDER, which searches from the folder's own first slot in the library
    // catalog.
    std::optional<std::uint32_t> localSlot;  // the slot in the folder's own catalog
};

// Reads --scope against the library's folders: 0 with scope set, else the code to
// exit with.
int ParseLibraryScope(const Options& options, const std::vector<std::filesystem::path>& folders,
                      LibraryScope& scope) {
    // Without --scope, scope is left as the caller built it, which is the whole library by
    // default, and 0 is returned.
    const auto text = options.Text("--scope");
    if (!text) return 0;
    const std::string data = options.Text("--data").value_or("");
    std::string name = *text;
    std::optional<std::uint32_t> slot;
    // A folder whose own name holds a colon is matched whole first, so only a name that matches no
    // folder is split at its last colon. With folders alpha and b:2, --scope b:2 names the folder
    // b:2, while alpha:3 becomes folder alpha, slot 3.
    const bool named = std::any_of(folders.begin(), folders.end(),
                                   [&](const auto& folder) { return FolderName(folder) == name; });
    if (const std::size_t colon = name.rfind(':'); !named && colon != std::string::npos) {
        const std::string digits = name.substr(colon + 1);
        std::uint32_t value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // After the colon there must be only decimal digits that fit a uint32. So alpha: (nothing
        // after the colon), alpha:x, alpha:3x and alpha:-3 all end here with a usage message.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
            return Usage("--scope is FOLDER or FOLDER:SLOT, SLOT a catalog slot of the data folder");
        }
        name.erase(colon);
        slot = value;
    }
    // FindFolder answers folders.size() when no folder matches. That case exits with kExitError.
    const std::size_t folder = FindFolder(data, folders, name);
    if (folder == folders.size()) return kExitError;
    // The slot is still the folder's own; RunSearchCommand maps it to a library slot.
    scope = {folder, false, slot};
    return 0;
}

// The reader's search command on --data with the scope and options of results and
// kwic: exit code 0 with command holding the results, else the code to exit with.
// On a library of several data folders, folderNames gets their names, the entries'
// records stay the library's (CIndex::MemberOf tells their folders). catalog gets the
// catalog searched and scopeSlot the slot of the scope.
int RunSearchCommand(const Options& options, CIndex& index, CSearchCommand& command,
                     std::vector<std::u16string>& folderNames, CCatalog& catalog, int& scopeSlot) {
    // The options are checked before any file is opened. Giving both scope forms, --scope on a
    // folder that is no library, and --scope-slot on a library of several folders are each
    // refused.
    auto data = options.Text("--data");
    if (!data) return Usage("the command needs --data DIR and --scope-slot I");
    if (options.Text("--scope") && options.Text("--scope-slot")) {
        return Usage("give --scope or --scope-slot, not both");
    }
    const DataArgument argument = ReadDataArgument(*data);
    if (!argument.IsLibrary() && options.Text("--scope")) {
        return Usage("--scope FOLDER:SLOT names a slot of a library's data folder; " + *data +
                     " is no library: give --scope-slot I");
    }
    if (argument.Several() && options.Text("--scope-slot")) {
        Complain(*data + " is a library of " + std::to_string(argument.members.size()) +
                 " data folders, and --scope-slot names a slot of one: give --scope "
                 "FOLDER:SLOT (the slot as catalog --data " + *data + "/FOLDER lists it), "
                 "--scope FOLDER for a whole folder, or no scope for the whole library");
        return kExitError;
    }
    // A library of one data folder takes its folder's slots as they are.
    const bool asFolder = !argument.IsLibrary() || options.Text("--scope-slot");
    auto slot = options.Number("--scope-slot");
    // Because a library of several folders given --scope-slot was refused above, the folder route
    // serves a plain data folder, or a one-folder library given --scope-slot. That route needs
    // --scope-slot; the library route never reads it.
    if (asFolder && !slot) return Usage("the command needs --data DIR and --scope-slot I");
    TextPart part{};
    if (!ParsePart(options.Text("--part"), part)) return Usage("--part is whole, main or notes");
    SearchRefinement refinement;
    if (std::string problem; !ReadRefinement(options, refinement, problem)) return Usage(problem);
    std::u16string typed;
    if (!JoinedText(options.Positional(), typed)) return Usage("the query is not valid UTF-8");
    // The typed query becomes one optional field, so ReadKeyword and OnSearch read the same
    // one-element span.
    const std::optional<std::u16string> field = typed;
    auto keyword = CSearchCommand::ReadKeyword(u"", {&field, 1});
    // A query with no searchable word exits with kExitNotFound, not kExitError, before the index
    // or catalog is touched.
    if (CIndex::CountWords(*keyword) == 0) {
        Complain("the query holds no searchable word (letters, digits and ASCII signs "
                 "other than ? and * cannot be searched)");
        return kExitNotFound;
    }
    // Zero until one of the two routes below settles the searched slot.
    scopeSlot = 0;
    if (asFolder) {
        // SelectTextPart is handed the index, the folder and the part before the catalog is
        // loaded; if it fails, nothing else is read.
        if (!command.SelectTextPart(index, argument.folder, part)) return kExitError;
        const std::filesystem::path catalogFile = std::filesystem::path(argument.folder) / kCatalogFile;
        if (!catalog.LoadCatalog(catalogFile, {})) return kExitError;
        // The slot is clamped to CCatalog::kSlotCount before the cast to int, so a large uint32
        // slot cannot turn into a negative int.
        if (!catalog.HasRecord(static_cast<int>(std::min<std::uint32_t>(*slot, CCatalog::kSlotCount)))) {
            Complain("scope slot " + std::to_string(*slot) +
                     " holds no catalog record (the catalog has slots 1 to " +
                     std::to_string(catalog.NodeItemCount() - 1) + ")");
            return kExitError;
        }
        scopeSlot = static_cast<int>(*slot);
    } else {
        CDataGeneration generation;
        generation.Open(*data);  // a failure fails the index's open, which says so
        if (!command.SelectTextPart(index, generation, part)) return kExitError;
        if (!LoadCatalogOf(generation, catalog, {})) return kExitError;
        std::vector<std::filesystem::path> folders;
        // The members' folders, in member order. scope.folder indexes this list and is used as it
        // stands with catalog.FolderSlots() and LibrarySlot.
        for (const auto& member : generation.Members()) folders.push_back(member->Folder());
        if (folders.empty()) {
            Complain(*data + " is no library any more");
            return kExitError;
        }
        LibraryScope scope;
        if (int code = ParseLibraryScope(options, folders, scope); code != 0) return code;
        const std::size_t m = scope.folder;
        // There are three cases. No --scope searches from slot 1. --scope FOLDER starts at the
        // folder's first slot in the library catalog. --scope FOLDER:SLOT maps the folder's own
        // slot through LibrarySlot, where 0 means no record.
        if (scope.wholeLibrary) {
            scopeSlot = 1;  // the library's item
        } else if (!scope.localSlot) {
            scopeSlot = catalog.FolderSlots()[m];
        } else {
            // The local slot is clamped to INT32_MAX before the cast, for the same reason as the
            // folder route.
            const auto local = static_cast<int>(std::min<std::uint32_t>(*scope.localSlot, INT32_MAX));
            scopeSlot = catalog.LibrarySlot(m, local);
            if (scopeSlot == 0) {
                const std::vector<int>& items = catalog.FolderSlots();
                // A folder's slots run up to the next folder's first slot, or to the catalog's end
                // for the last folder. With FolderSlots() {2, 10} and NodeItemCount() 25, folder 0
                // reports slots 1 to 7 (10 - 2 - 1) and folder 1 reports slots 1 to 14 (25 - 10 -
                // 1).
                const int end = m + 1 < items.size() ? items[m + 1] : catalog.NodeItemCount();
                Complain("scope slot " + std::to_string(*scope.localSlot) +
                         " holds no catalog record of data folder " + FolderName(folders[m]) +
                         " (its catalog has slots 1 to " + std::to_string(end - items[m] - 1) + ")");
                return kExitError;
            }
        }
        // Names are gathered only for several folders. An empty folderNames is what tells the
        // callers to leave the folder column empty and the records unchanged.
        if (folders.size() > 1) {
            for (const auto& folder : folders) folderNames.push_back(FolderNameText(folder));
        }
    }
    // The and/or mode (1 for --or), variant matching and the refinement are all handed to the
    // command ahead of OnSearch.
    command.SetAndOr(options.Flag("--or") ? 1 : 0);
    command.SetVariants(!options.Flag("--no-variants"));
    command.SetRefinement(refinement);
    // Only a rejected refinement fails here. Any other outcome leaves the results in command and
    // returns 0.
    if (command.OnSearch(index, catalog, scopeSlot, u"", {&field, 1}) ==
        CSearchCommand::Outcome::kRefinementRejected) {
        return kExitError;  // the sink said why
    }
    return 0;
}

// A library record's folder name and its record in that folder: record becomes the
// one in the folder. Requires: folderNames has a name per member of index.
const std::u16string& LocalRecord(const CIndex& index,
                                  const std::vector<std::u16string>& folderNames,
                                  std::uint32_t& record) {
    // MemberOf is clamped to the last name, so folderNames is never indexed past its end. Callers
    // only call this with a non-empty folderNames, since size() - 1 would wrap on an empty list.
    const std::size_t m = std::min(index.MemberOf(record), folderNames.size() - 1);
    // With member bases {0, 1200}, record 1250 falls in member 1 and becomes 50.
    record -= index.MemberBase(m);
    return folderNames[m];
}

bool ParseFormat(const Options& options, ExportFormat& format) {
    // Without --format the format is TSV. An unknown name returns false, and the caller prints the
    // usage message.
    format = ExportFormat::kTsv;
    const auto name = options.Text("--format");
    return !name || ParseExportFormat(*name, format);
}

}  // namespace

// Runs the shared search, then prints either a distribution over the catalog tree (--by) or the
// hit list, in the --format chosen.
int CommandResults(int argc, char** argv) {
    Options options;
    std::string problem;
    if (!options.Parse(argc, argv, 2, {"--data", "--scope-slot", "--scope", "--part", "--format", "--by", "--near", "--exclude"},
                       {"--or", "--no-variants"}, problem)) {
        return Usage(problem);
    }
    ExportFormat format{};
    if (!ParseFormat(options, format)) return Usage("--format is tsv, csv or json");
    DistributionLevel level{};
    const auto by = options.Text("--by");
    if (by && !ParseDistributionLevel(*by, level)) return Usage("--by is category, book or volume");
    CStderrSink sink;
    CIndex index(&sink);
    CSearchCommand command(&sink);
    std::vector<std::u16string> folderNames;
    CCatalog catalog(&sink);
    int scopeSlot = 0;
    if (int code = RunSearchCommand(options, index, command, folderNames, catalog, scopeSlot); code != 0) {
        return code;
    }
    if (by) {
        // When ScopeNode gives null, rows stays empty and an empty distribution is exported.
        const ContentsNodeTag* scope = catalog.ScopeNode(scopeSlot);
        CTextSizes sizes(index);
        std::vector<DistributionRow> rows;
        if (scope) rows = Distribution(command.Results(), *scope, level, command.Part(), sizes);
        // A library's rows name their data folder by its folder name.
        for (DistributionRow& row : rows) {
            row.folder.clear();
            // docID is taken as the record plus one: docID 1 is record 0. Rows with docID below 1,
            // and every row of a single folder, keep an empty folder.
            if (folderNames.empty() || row.node->docID < 1) continue;
            const auto record = static_cast<std::uint32_t>(row.node->docID - 1);
            row.folder = folderNames[std::min(index.MemberOf(record), folderNames.size() - 1)];
        }
        return WriteOut(ExportDistribution(rows, format));
    }
    std::vector<SearchNodeTag> entries = command.Results().ToVector();
    // A library of one folder answers as that folder: no folder column. The entries
    // keep the library's records, which name their folios; the export writes each as
    // its folder numbers it.
    std::vector<std::uint32_t> folderBases;
    // Member bases go to the export only for several folders. With one folder, folderBases stays
    // empty.
    if (!folderNames.empty()) {
        for (std::size_t m = 0; m < index.MemberCount(); ++m)
            folderBases.push_back(index.MemberBase(m));
    }
    for (SearchNodeTag& entry : entries) {
        // local is a copy, so entry.pageIndex keeps the library record; only the returned folder
        // name is used here.
        std::uint32_t local = entry.pageIndex;
        entry.folder =
            folderNames.empty() ? std::u16string() : LocalRecord(index, folderNames, local);
    }
    return WriteOut(
        ExportResults(entries, command.Total(), format, folderBases, ListedFolios(index)));
}

int CommandKwic(int argc, char** argv) {
    Options options;
    std::string problem;
    if (!options.Parse(argc, argv, 2,
                       {"--data", "--scope-slot", "--scope", "--part", "--format", "--context", "--near",
                        "--exclude"},
                       {"--or", "--no-variants", "--forms"}, problem)) {
        return Usage(problem);
    }
    ExportFormat format{};
    if (!ParseFormat(options, format)) return Usage("--format is tsv, csv or json");
    // --context must parse as a number from 0 to 1000; without the option, kDefaultKwicContext is
    // used.
    std::size_t context = kDefaultKwicContext;
    if (options.Text("--context")) {
        const auto number = options.Number("--context");
        if (!number || *number > 1000) return Usage("--context is a number of characters, 0 to 1000");
        context = *number;
    }
    CStderrSink sink;
    CIndex index(&sink);
    CSearchCommand command(&sink);
    std::vector<std::u16string> folderNames;
    CCatalog catalog(&sink);
    int scopeSlot = 0;
    if (int code = RunSearchCommand(options, index, command, folderNames, catalog, scopeSlot); code != 0) {
        return code;
    }
    std::vector<KwicRow> rows = KwicRows(index, command, context);
    // --forms prints only the hit forms of the rows and skips the folder naming below.
    if (options.Flag("--forms")) return WriteOut(ExportForms(HitForms(rows)));
    for (KwicRow& row : rows) {
        // Unlike results, each row's record is rewritten in place to the record within its own
        // folder.
        row.folder = folderNames.empty() ? std::u16string() : LocalRecord(index, folderNames, row.record);
    }
    return WriteOut(ExportKwic(rows, format));
}

namespace {

// The text stores of a library's data folders, each opened when first read.
class CFolderStores {
public:
    // One empty slot per library member for a store and one for its folio table; nothing is opened
    // yet.
    explicit CFolderStores(const CDataGeneration& library)
        : m_library(library),
          m_stores(library.Members().size()),
          m_folios(library.Members().size()) {}

    // The store of folder m, with its folio table when it has one; null when it
    // cannot be opened.
    CFileList* Store(std::size_t m) {
        // A store that fails to open is not kept, so a later call tries again. The folio table is
        // created only once its store has opened.
        if (!m_stores[m]) {
            const CDataGeneration& folder = *m_library.Members()[m];
            auto store = std::make_unique<CFileList>();
            const CLockedFile& directory = folder.FileOf(CDataGeneration::File::kDirectory);
            const CLockedFile& content = folder.FileOf(CDataGeneration::File::kContent);
            if (!store->Open(directory, content)) return nullptr;
            m_folios[m] = std::make_unique<CFolioTable>();
            m_folios[m]->Open(folder.FileOf(CDataGeneration::File::kFolios), directory, content);
            m_stores[m] = std::move(store);
        }
        return m_stores[m].get();
    }

    // The folio a citation names a library record by (see CitedFolio).
    std::u16string Folio(std::uint32_t record) {
        const std::size_t m = MemberOf(record);
        CFileList* store = Store(m);
        if (!store) return {};
        // The folder-local record is used both for the folio table and for ReadPage.
        const std::uint32_t local = record - m_library.MemberBase(m);
        return CitedFolio(m_folios[m].get(), local,
                          [&](ByteString& page) { return store->ReadPage(local, page); });
    }

    // The base-edition pages beginning on a library record.
    std::vector<std::u16string> BaseLabels(std::uint32_t record) {
        const std::size_t m = MemberOf(record);
        // Store(m) is called for its side effect of opening the folio table. An empty list comes
        // back when the store cannot open.
        return Store(m) ? BaseLabelsOn(m_folios[m].get(), record - m_library.MemberBase(m))
                        : std::vector<std::u16string>();
    }

private:
    std::size_t MemberOf(std::uint32_t record) const {
        std::size_t m = 0;
        while (m + 1 < m_stores.size() && m_library.MemberBase(m + 1) <= record) ++m;
        return m;
    }

    // Held by reference, so the library passed in must outlive this object.
    const CDataGeneration& m_library;
    std::vector<std::unique_ptr<CFileList>> m_stores;
    std::vector<std::unique_ptr<CFolioTable>> m_folios;  // beside each store opened
};

// goto over a library of several data folders: the page's folder name, its record
// there and its volume's slot in the folder's own catalog.
int GotoInLibrary(const std::string& data, std::u16string_view text, CMessageSink& sink) {
    CDataGeneration library;
    // Fails unless the path opens and reads as a library.
    if (!library.Open(data) || !library.IsLibrary()) {
        Complain("cannot open the data folders of the library " + data);
        return kExitError;
    }
    CCatalog catalog(&sink);
    if (!LoadCatalogOf(library, catalog, {})) return kExitError;
    CFolderStores stores(library);
    // ResolveCitation reads folios and base-edition labels through stores that are opened lazily,
    // one data folder at a time.
    const CitationTarget target = ResolveCitation(
        catalog, text, 0, [&stores](std::uint32_t record) { return stores.Folio(record); },
        [&stores](std::uint32_t record) { return stores.BaseLabels(record); });
    if (!target.Found()) {
        Complain(target.error);
        return kExitNotFound;
    }
    if (!target.note.empty()) Complain(target.note);
    const int folder = catalog.FolderOf(target.place.volumeSlot);
    const int localSlot = catalog.LocalSlot(target.place.volumeSlot);
    // The volume's record as the folder's own catalog holds it.
    CatalogRecord volume = catalog.Record(target.place.volumeSlot);
    // A negative FolderOf, or a docID below 1, means the volume slot holds no pages in any folder.
    if (folder < 0 || volume.docID < 1) {
        Complain("slot " + std::to_string(target.place.volumeSlot) + " of the library holds no pages");
        return kExitNotFound;
    }
    const auto m = static_cast<std::size_t>(folder);
    // The library docID is shifted to the folder's own numbering: with base 1200, docID 1251
    // becomes 51.
    volume.docID -= static_cast<std::int32_t>(library.MemberBase(m));
    const std::filesystem::path& path = library.Members()[m]->Folder();
    CFileList* store = stores.Store(m);
    if (!store) {
        Complain("cannot open the text store in " + path.string());
        return kExitError;
    }
    std::int64_t record = 0;
    if (!FindNodePage(*store, volume, target.place.pageNumber, record)) {
        Complain("page " + std::to_string(target.place.pageNumber) + " of slot " +
                 std::to_string(localSlot) + " of data folder " + FolderName(path) +
                 " is not in its text store");
        return kExitNotFound;
    }
    // Prints one tab-separated line: folder name, record in that folder, and the volume's slot in
    // the folder's catalog.
    return WriteOut(FolderName(path) + "\t" + std::to_string(record) + "\t" +
                    std::to_string(localSlot) + "\n");
}

}  // namespace

int CommandGoto(int argc, char** argv) {
    Options options;
    std::string problem;
    if (!options.Parse(argc, argv, 2, {"--data"}, {}, problem)) return Usage(problem);
    auto data = options.Text("--data");
    if (!data) return Usage("goto needs --data DIR");
    std::u16string text;
    if (!JoinedText(options.Positional(), text)) return Usage("the text is not valid UTF-8");
    const DataArgument argument = ReadDataArgument(*data);
    CStderrSink sink;
    // Only a library of several folders takes the library route; a plain folder, or a one-folder
    // library, goes on below with argument.folder.
    if (argument.Several()) return GotoInLibrary(*data, text, sink);
    CCatalog catalog(&sink);
    if (!catalog.LoadCatalog(std::filesystem::path(argument.folder) / kCatalogFile, {})) {
        return kExitError;
    }
    // The store and its folio table from one build.
    CDataGeneration build;
    CFileList store;
    const CLockedFile& directory = build.FileOf(CDataGeneration::File::kDirectory);
    const CLockedFile& content = build.FileOf(CDataGeneration::File::kContent);
    if (!build.Open(argument.folder) || !store.Open(directory, content)) {
        Complain("cannot open the text store in " + argument.folder);
        return kExitError;
    }
    CFolioTable folios;
    folios.Open(build.FileOf(CDataGeneration::File::kFolios), directory, content);
    // The citation's folio and base-edition labels are read from this one store and folio table.
    const CitationTarget target = ResolveCitation(
        catalog, text, 0,
        [&](std::uint32_t record) {
            return CitedFolio(&folios, record,
                              [&](ByteString& page) { return store.ReadPage(record, page); });
        },
        [&folios](std::uint32_t record) { return BaseLabelsOn(&folios, record); });
    if (!target.Found()) {
        Complain(target.error);
        return kExitNotFound;
    }
    if (!target.note.empty()) Complain(target.note);
    // The record the reader shows for the page: found in the store among the volume's.
    std::int64_t record = 0;
    // The volume slot comes from the citation; FindNodePage searches that volume's pages for the
    // page number and gives its record.
    if (!FindNodePage(store, catalog.Record(target.place.volumeSlot), target.place.pageNumber, record)) {
        Complain("page " + std::to_string(target.place.pageNumber) + " of slot " +
                 std::to_string(target.place.volumeSlot) + " is not in the text store");
        return kExitNotFound;
    }
    // Prints the record, a tab and the volume slot.
    return WriteOut(std::to_string(record) + "\t" + std::to_string(target.place.volumeSlot) + "\n");
}

}  // namespace vyn::tool
