// CDocxForm: a word-processor document (.docx: a zip archive whose "word/document.xml" holds the
// body) opened to fill a form in its first table. It does what the order form needs of a word
// processor: text typed at the start of the document's first paragraph, the text of a cell
// replaced (one paragraph per line), and the whole document saved under a new name.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// The part of the archive that holds the document's body.
constexpr const char *kDocxBodyPart = "word/document.xml";
// No part of a form is larger; a larger one is taken for a damaged or hostile archive.
constexpr size_t kDocxLargestPart = 64u << 20;

enum class DocxFault { None, NoFile, NotADocument, NoTable, CellOutsideTable, NotWritten };

class CDocxForm {
  public:
    CDocxForm();
    ~CDocxForm();
    CDocxForm(const CDocxForm &) = delete;
    CDocxForm &operator=(const CDocxForm &) = delete;

    // Reads the document; false with the fault set (NoFile, NotADocument, NoTable).
    bool Open(const std::string &path);
    // Puts the text in front of everything in the first paragraph of the body.
    void TypeAtStart(const std::string &text);
    // Replaces the text of the first table's cell (row, column), both counted from 1, by one
    // paragraph per line of `text`; false (CellOutsideTable) when the table has no such cell.
    bool WriteCell(int row, int column, const std::string &text);
    // The text of a cell, its paragraphs joined by '\n'; false when the cell does not exist.
    bool ReadCell(int row, int column, std::string &text) const;
    // The text of the body's first paragraph.
    std::string FirstParagraphText() const;
    // Writes every part of the archive, the body as changed, to a temporary name beside `path`
    // and renames it into place; false (NotWritten) when that fails.
    bool SaveAs(const std::string &path);

    DocxFault Fault() const { return fault_; }
    // The fault as the user reads it, naming the file.
    std::string FaultText() const;

  private:
    struct Part {
        std::string name, data;
    };
    tinyxml2::XMLElement *Cell(int row, int column) const;
    bool Fail(DocxFault fault, const std::string &file);
    // The document could not be written: errno says why.
    bool NotWritten(const std::string &file);

    std::vector<Part> parts_;
    std::unique_ptr<tinyxml2::XMLDocument> body_;
    tinyxml2::XMLElement *table_ = nullptr;
    std::string path_; // the document opened
    DocxFault fault_ = DocxFault::None;
    std::string faultFile_;
    std::string faultReason_; // why the document could not be written
    int faultRow_ = 0, faultColumn_ = 0;
};
