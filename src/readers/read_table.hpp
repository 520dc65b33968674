#pragma once
// Reading a register export into a SourceTable: the readers' one door, for
// the wizard and the command line alike. A file is opened and judged once:
// the reader is chosen by its content (its name only tells CSV apart), its
// sheets are listed from the opened file and any of them read from it, and
// the table may grow only as far as the limits allow.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "readers/read_choices.hpp"
#include "readers/source_table.hpp"
#include "readers/table_limits.hpp"
#include "work_progress.hpp"

namespace kestrune {

class ZipArchive;

class RegisterFile {
  public:
    // Opens `path` and judges what it holds. Throws kestrune::Error with a
    // message for the user when it cannot be opened; a file that no reader
    // takes is refused when it is read.
    explicit RegisterFile(std::string path, const ReadLimits& limits = {});
    ~RegisterFile();
    RegisterFile(RegisterFile&&) noexcept;
    RegisterFile& operator=(RegisterFile&&) noexcept;

    const std::string& path() const { return path_; }

    // The sheets in the workbook's order; empty for a format without sheets
    // (CSV, tab-separated text, an Excel 2.x-4.0 worksheet) and for a file
    // no reader takes. Listed when first asked for.
    const std::vector<SheetInfo>& sheets();

    // Reads as `choices` say: the sheet named (the first when none), from
    // the header row chosen, a CSV file in the encoding chosen. A sheet,
    // header row or encoding that the file cannot have is refused with the
    // valid ones; never gives a partial table. `progress`, when given,
    // counts the rows read and stops the read with Cancelled.
    SourceTable read(const ReadChoices& choices = {}, WorkProgress* progress = nullptr);

    enum class Format;

  private:
    std::string path_;
    ReadLimits limits_;
    Format format_;
    std::unique_ptr<ZipArchive> archive_;  // a zip package, opened once
    std::string refusal_;                  // why no reader takes the file
    std::optional<std::vector<SheetInfo>> sheets_;
};

// RegisterFile(path, limits).read(): `path` as CSV when its name ends in
// ".csv" (any case), as a workbook otherwise.
SourceTable read_table(const std::string& path, const ReadLimits& limits = {});
SourceTable read_table(const std::string& path, const ReadChoices& choices,
                       const ReadLimits& limits = {});

// Whether `path` is read as CSV: its name ends in ".csv", any case.
bool is_csv_name(const std::string& path);

}  // namespace kestrune
