/*
 * Loads a .docx archive into memory, edits its body as an XML tree and writes the whole archive
 * out again. Open fills parts_ with the archive's parts, parses the body part into body_ and
 * points table_ at the first table directly under the body. Edits change only that tree, while
 * parts_ keeps the body's original bytes; SaveAs prints the tree in their place and copies the
 * other parts from memory. The editing and saving methods use body_ unchecked, so a successful
 * Open must come first. Reported failures go through Fail, which stores what FaultText later
 * words.
 */
#include "dialogs/core/docx_form.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "output_file.h"
#include "paths.h"

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace {

constexpr size_t kNameRoom = 1024; // longest part name read from an archive
constexpr size_t kReadChunk = 64 * 1024;

// Reads every part of the archive in its order; false when it is no readable zip archive.
template <typename Part> bool ReadParts(const std::string &path, std::vector<Part> &parts) {
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) return false;
    bool ok = unzGoToFirstFile(zip) == UNZ_OK;
    while (ok) {
        unz_file_info64 info;
        char name[kNameRoom];
        // The size the archive declares is checked before anything is unpacked; the loop below
        // checks again on the bytes that really come out.
        ok = unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK &&
             info.uncompressed_size <= kDocxLargestPart && unzOpenCurrentFile(zip) == UNZ_OK;
        if (!ok) break;
        Part part{name, {}};
        std::vector<char> chunk(kReadChunk);
        int got;
        // Stops once the data passes the limit, so a part grows past it by one chunk at most. In
        // that case got is still positive, and the test after closing fails.
        while ((got = unzReadCurrentFile(zip, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0 &&
               part.data.size() <= kDocxLargestPart)
            part.data.append(chunk.data(), static_cast<size_t>(got));
        // Closing checks the part's CRC.
        ok = unzCloseCurrentFile(zip) == UNZ_OK && got == 0 && part.data.size() <= kDocxLargestPart;
        parts.push_back(std::move(part));
        int next = unzGoToNextFile(zip);
        // The end of the list leaves ok as the last part set it, so a bad last part still makes
        // the whole read fail.
        if (next == UNZ_END_OF_LIST_OF_FILE) break;
        ok = ok && next == UNZ_OK;
    }
    unzClose(zip);
    return ok;
}

// The element's name without its namespace prefix.
const char *LocalName(const XMLElement *e) {
    // The result points into the element's own name, so it lives only as long as that does:
    // "w:tbl" gives "tbl", and a name without a colon comes back whole.
    const char *name = e->Name();
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Is(const XMLElement *e, const char *local) { return std::strcmp(LocalName(e), local) == 0; }

// The n-th (from 1) child element of that local name.
XMLElement *NthChild(XMLElement *parent, const char *local, int n) {
    // Accepting a null parent lets lookups be chained: a missing row gives null, and the search
    // for a cell in it gives null too.
    if (!parent || n < 1) return nullptr;
    // The count drops only on a name match. With n = 2 and children pPr, r, r, the first r brings
    // n to 1 and the second to 0, so the second is returned.
    for (XMLElement *e = parent->FirstChildElement(); e; e = e->NextSiblingElement())
        if (Is(e, local) && --n == 0) return e;
    return nullptr;
}

// Searches depth first, so the match is the first in document order, however deeply nested. The
// parent itself is not tested and must not be null.
XMLElement *FirstDescendant(XMLElement *parent, const char *local) {
    for (XMLElement *e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (Is(e, local)) return e;
        if (XMLElement *inner = FirstDescendant(e, local)) return inner;
    }
    return nullptr;
}

// Collects text in document order, going down through runs and whatever else wraps them. An empty
// t has a null GetText and falls through to the recursion, which finds nothing to add.
void AppendText(const XMLElement *e, std::string &out) {
    for (const XMLElement *c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (Is(c, "t") && c->GetText())
            out += c->GetText();
        else if (Is(c, "tab"))
            out += '\t';
        else
            AppendText(c, out);
    }
}

// The lines of a text: "\r\n", "\n" and "\r" each end one.
std::vector<std::string> SplitLines(const std::string &text) {
    // Starting with one empty line means the result is never empty: "" gives one line, "a\r\nb"
    // gives two, and "a\n" gives "a" and an empty line. WriteCell relies on this to put at least
    // one paragraph in a cell, which the format requires.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

} // namespace

CDocxForm::CDocxForm() = default;
CDocxForm::~CDocxForm() = default;

// Returns false so that a caller can record the fault and leave in one statement.
bool CDocxForm::Fail(DocxFault fault, const std::string &file) {
    fault_ = fault;
    faultFile_ = file;
    return false;
}

bool CDocxForm::NotWritten(const std::string &file) {
    // Must run before any call that could change errno. A zero errno gives an empty reason, which
    // FaultText leaves out.
    faultReason_ = errno != 0 ? std::strerror(errno) : "";
    return Fail(DocxFault::NotWritten, file);
}

bool CDocxForm::Open(const std::string &path) {
    parts_.clear();
    // table_ points into the tree that body_ owns. Clearing it first keeps it from dangling when
    // the tree is replaced and a later step fails.
    table_ = nullptr;
    fault_ = DocxFault::None;
    path_ = path;
    if (!platform::PathExists(path) || platform::IsDeviceOrFolder(path)) return Fail(DocxFault::NoFile, path);
    if (!ReadParts(path, parts_)) return Fail(DocxFault::NotADocument, path);
    const Part *body = nullptr;
    for (const Part &p : parts_)
        if (p.name == kDocxBodyPart) body = &p;
    if (!body) return Fail(DocxFault::NotADocument, path);
    // Blanks inside the text must survive parsing, as the whole body is printed back from this
    // tree.
    body_ = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    if (body_->Parse(body->data.data(), body->data.size()) != tinyxml2::XML_SUCCESS) {
        body_.reset();
        return Fail(DocxFault::NotADocument, path);
    }
    XMLElement *root = body_->RootElement();
    XMLElement *content = root && Is(root, "document") ? NthChild(root, "body", 1) : nullptr;
    if (!content) return Fail(DocxFault::NotADocument, path);
    // Only a direct child of the body counts, so a table nested in another element is not found.
    // On NoTable the parsed body stays loaded.
    table_ = NthChild(content, "tbl", 1);
    if (!table_) return Fail(DocxFault::NoTable, path);
    return true;
}

// Counts only direct children, so rows of a table nested in a cell do not shift the numbers. A
// cell spanning several grid columns is one element and counts once.
XMLElement *CDocxForm::Cell(int row, int column) const { return NthChild(NthChild(table_, "tr", row), "tc", column); }

// New elements take the prefix the document gives its own ("w:" as a rule).
static std::string Prefixed(const XMLElement *like, const char *local) {
    // Cuts the local name off the end and appends the new one: "w:tbl" with "p" keeps 5 - 3 = 2
    // characters and gives "w:p".
    std::string name = like->Name();
    return name.substr(0, name.size() - std::strlen(LocalName(like))) + local;
}

// A run holding the text (tabs as tab elements, other control characters dropped), formatted like
// `format` when it is given.
static XMLElement *NewRun(tinyxml2::XMLDocument &doc, const XMLElement *like, const XMLElement *format,
                          const std::string &text) {
    // The run is not yet linked into the tree; the caller inserts it. Its formatting goes in
    // first, as the format wants the properties ahead of the content.
    XMLElement *run = doc.NewElement(Prefixed(like, "r").c_str());
    if (format) run->InsertEndChild(format->DeepClone(&doc));
    std::string piece;
    // Writes the collected characters as one t element. Skipping an empty piece avoids empty
    // elements around tabs: "a\tb" becomes t, tab, t, and "\t" just a tab.
    auto flush = [&] {
        if (piece.empty()) return;
        XMLElement *t = doc.NewElement(Prefixed(like, "t").c_str());
        // Without this attribute a word processor may drop blanks at the ends of the text.
        t->SetAttribute("xml:space", "preserve");
        t->SetText(piece.c_str());
        run->InsertEndChild(t);
        piece.clear();
    };
    // The cast to unsigned char keeps UTF-8 bytes from 0x80 up, which are negative where char is
    // signed and would be dropped as control characters.
    for (char c : text) {
        if (c == '\t') {
            flush();
            run->InsertEndChild(doc.NewElement(Prefixed(like, "tab").c_str()));
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            piece += c;
        }
    }
    flush();
    return run;
}

// Takes the first paragraph in document order, even one inside a table, and copies the formatting
// of its first run. Without a paragraph nothing changes. Line breaks in the text are dropped by
// NewRun, so its lines run together.
void CDocxForm::TypeAtStart(const std::string &text) {
    XMLElement *paragraph = FirstDescendant(body_->RootElement(), "p");
    if (!paragraph) return;
    XMLElement *firstRun = NthChild(paragraph, "r", 1);
    XMLElement *format = firstRun ? NthChild(firstRun, "rPr", 1) : nullptr;
    XMLElement *run = NewRun(*body_, paragraph, format, text);
    // The paragraph's properties have to stay its first child, so the new run goes right after
    // them.
    XMLElement *props = NthChild(paragraph, "pPr", 1);
    if (props)
        paragraph->InsertAfterChild(props, run);
    else
        paragraph->InsertFirstChild(run);
}

bool CDocxForm::WriteCell(int row, int column, const std::string &text) {
    XMLElement *cell = Cell(row, column);
    if (!cell) {
        faultRow_ = row;
        faultColumn_ = column;
        return Fail(DocxFault::CellOutsideTable, path_);
    }
    // The new paragraphs keep the look of the cell's first paragraph and its first run.
    XMLElement *oldParagraph = NthChild(cell, "p", 1);
    XMLElement *paragraphProps = oldParagraph ? NthChild(oldParagraph, "pPr", 1) : nullptr;
    XMLElement *oldRun = oldParagraph ? NthChild(oldParagraph, "r", 1) : nullptr;
    XMLElement *runProps = oldRun ? NthChild(oldRun, "rPr", 1) : nullptr;
    // Cloned because the originals are deleted with the old content below.
    XMLNode *keptParagraphProps = paragraphProps ? paragraphProps->DeepClone(body_.get()) : nullptr;
    XMLNode *keptRunProps = runProps ? runProps->DeepClone(body_.get()) : nullptr;
    // The next sibling is fetched before the deletion frees the current element. Only the cell's
    // own properties stay; nested tables go with the old paragraphs.
    for (XMLElement *e = cell->FirstChildElement(); e;) {
        XMLElement *next = e->NextSiblingElement();
        if (!Is(e, "tcPr")) cell->DeleteChild(e);
        e = next;
    }
    for (const std::string &line : SplitLines(text)) {
        XMLElement *paragraph = body_->NewElement(Prefixed(cell, "p").c_str());
        if (keptParagraphProps) paragraph->InsertEndChild(keptParagraphProps->DeepClone(body_.get()));
        // An empty line becomes a paragraph without a run, which keeps the blank line in the cell.
        if (!line.empty())
            paragraph->InsertEndChild(NewRun(*body_, cell, keptRunProps ? keptRunProps->ToElement() : nullptr, line));
        cell->InsertEndChild(paragraph);
    }
    // These two clones were never linked into the tree, only copies of them were, so they are
    // released here.
    if (keptParagraphProps) body_->DeleteNode(keptParagraphProps);
    if (keptRunProps) body_->DeleteNode(keptRunProps);
    return true;
}

// Reads only paragraphs directly in the cell, not those of a nested table. A missing cell returns
// false with an empty text and records no fault.
bool CDocxForm::ReadCell(int row, int column, std::string &text) const {
    text.clear();
    const XMLElement *cell = Cell(row, column);
    if (!cell) return false;
    // A flag rather than a test for empty text: paragraphs "" and "b" must give "\nb", not "b".
    bool first = true;
    for (const XMLElement *p = cell->FirstChildElement(); p; p = p->NextSiblingElement()) {
        if (!Is(p, "p")) continue;
        if (!first) text += '\n';
        first = false;
        AppendText(p, text);
    }
    return true;
}

std::string CDocxForm::FirstParagraphText() const {
    std::string text;
    if (const XMLElement *paragraph = FirstDescendant(body_->RootElement(), "p")) AppendText(paragraph, text);
    return text;
}

bool CDocxForm::SaveAs(const std::string &path) {
    // Compact output, so the printer adds no line breaks or indentation of its own to the body.
    tinyxml2::XMLPrinter printer(nullptr, true);
    body_->Print(&printer);
    char temp[4096];
    // Cleared so that NotWritten does not report an error left by some earlier call.
    errno = 0;
    int fd = platform::CreateTemporaryBeside(path, temp, sizeof temp);
    if (fd < 0) return NotWritten(path);
    ::close(fd);
    // The temporary was created only to claim its name; the zip library opens it again by that
    // name.
    zipFile zip = zipOpen64(temp, APPEND_STATUS_CREATE);
    bool ok = zip != nullptr;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    zip_fileinfo info{};
    // tm_year counts from 1900 and the archive wants the full year, so 125 becomes 2025. Both
    // sides count months from 0, so tm_mon goes in as it is.
    info.tmz_date = {static_cast<unsigned>(local.tm_sec),  static_cast<unsigned>(local.tm_min),
                     static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_mday),
                     static_cast<unsigned>(local.tm_mon),  static_cast<unsigned>(local.tm_year + 1900)};
    for (size_t i = 0; ok && i < parts_.size(); ++i) {
        const Part &part = parts_[i];
        const bool isBody = part.name == kDocxBodyPart;
        const char *data = isBody ? printer.CStr() : part.data.data();
        // CStrSize counts the terminating zero, which must not end up in the part.
        const size_t size = isBody ? static_cast<size_t>(printer.CStrSize() - 1) : part.data.size();
        ok = zipOpenNewFileInZip64(zip, part.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, data, static_cast<unsigned>(size)) == ZIP_OK;
        // The close stands before "&& ok" so that it runs even after a failed write.
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    // Closing writes the archive's directory, so the file is complete only if this succeeds too,
    // and only then may it take the final name.
    if (zip) ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (ok) ok = platform::CommitTemporary(temp, path);
    if (!ok) {
        // Removing the temporary can change errno, so the cause of the failure is saved and put
        // back for NotWritten.
        const int failure = errno;
        ::unlink(temp);
        errno = failure;
        return NotWritten(path);
    }
    return true;
}

// Only Open clears the fault, so a later successful call leaves the old one standing; ask for the
// text right after a call has returned false.
std::string CDocxForm::FaultText() const {
    switch (fault_) {
    case DocxFault::None: return "";
    case DocxFault::NoFile: return "Can't find the document:\n" + faultFile_;
    case DocxFault::NotADocument: return "Not a Word document (.docx):\n" + faultFile_;
    case DocxFault::NoTable: return "The document has no table:\n" + faultFile_;
    case DocxFault::CellOutsideTable:
        return "The document's first table has no cell (" + std::to_string(faultRow_) + "," +
               std::to_string(faultColumn_) + "):\n" + faultFile_;
    case DocxFault::NotWritten:
        return "Can't write the document:\n" + faultFile_ + (faultReason_.empty() ? "" : ": " + faultReason_);
    }
    return "";
}
