#include "conversion/output_rows.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "matching/vocabulary.hpp"
#include "text/text_numbers.hpp"

namespace kestrune {

std::vector<std::string> inventory_columns(const std::vector<std::string>& keep_optional) {
    std::vector<std::string> columns(MANDATORY_FIELDS.begin(), MANDATORY_FIELDS.end());
    std::unordered_set<std::string_view> seen(MANDATORY_FIELDS.begin(), MANDATORY_FIELDS.end());
    for (const std::string& name : keep_optional)
        if (seen.insert(name).second) columns.push_back(name);
    return columns;
}

OutputRows::OutputRows(std::vector<std::string> columns) : names_(columns), cells_(columns) {
    for (std::size_t c = 0; c < columns.size(); ++c) columns_.push_back({From::given, c});
}

void OutputRows::append_row(std::span<const std::string_view> cells) {
    assert(std::all_of(columns_.begin(), columns_.end(),
                       [](const Column& c) { return c.from == From::given; }));
    cells_.append_row(cells);
    ++rows_;
}

namespace {

// The decimal texts of the numbers, made once for the whole program in
// blocks as they are first asked for (rows whose "Sample ID" is never read
// as text cost nothing; a million read cost 7 MB once). Each number stands
// right-aligned in a slot as wide as its block's widest, and a block never
// moves once made, so its texts can be handed out as views.
class NumberTexts {
  public:
    std::string_view of(std::size_t number) {
        const std::size_t index = number / BLOCK;
        std::lock_guard lock(mutex_);
        if (index >= blocks_.size()) blocks_.resize(index + 1);
        if (!blocks_[index]) blocks_[index] = made(index);
        const Block& block = *blocks_[index];
        std::string_view slot(block.text.data() + number % BLOCK * block.width, block.width);
        slot.remove_prefix(slot.find_first_not_of(' '));
        return slot;
    }

  private:
    static constexpr std::size_t BLOCK = 1 << 16;
    struct Block {
        std::size_t width;
        std::string text;
    };

    static std::unique_ptr<const Block> made(std::size_t index) {
        char digits[24];
        const std::size_t first = index * BLOCK;
        const std::size_t width =
            std::to_chars(digits, digits + sizeof digits, first + BLOCK - 1).ptr - digits;
        auto block = std::make_unique<Block>(Block{width, std::string(BLOCK * width, ' ')});
        for (std::size_t i = 0; i < BLOCK; ++i) {
            const std::size_t size =
                std::to_chars(digits, digits + sizeof digits, first + i).ptr - digits;
            block->text.replace((i + 1) * width - size, size, digits, size);
        }
        return block;
    }

    std::mutex mutex_;
    std::vector<std::unique_ptr<const Block>> blocks_;
};

// The asset names of the rows: a facility text's own name, looked up once
// per distinct text (registers list few facilities, in any order).
class AssetNames {
  public:
    AssetNames(const FacilityMap& fac_map, std::vector<std::string>& assets)
        : fac_map_(fac_map), assets_(assets) {}

    // The index in `assets` of the asset name for `facility`, a text that
    // stays where it is while the rows live.
    std::uint32_t of(std::string_view facility) {
        if (!asset_of_text_.empty() && facility == last_text_) return last_index_;
        const auto [number, added] = texts_.insert(facility);
        if (added) {
            const auto named = fac_map_.find(facility);
            const std::string_view name =
                named == fac_map_.end() ? facility : std::string_view(named->second);
            auto [asset, new_name] =
                by_name_.try_emplace(std::string(name), static_cast<std::uint32_t>(assets_.size()));
            if (new_name) assets_.emplace_back(name);
            asset_of_text_.push_back(asset->second);
        }
        last_text_ = facility;
        last_index_ = asset_of_text_[number];
        return last_index_;
    }

  private:
    const FacilityMap& fac_map_;
    std::vector<std::string>& assets_;
    // The distinct facility texts, and by their number the index of their
    // asset name; the distinct names.
    text::TextNumbers texts_;
    std::vector<std::uint32_t> asset_of_text_;
    std::unordered_map<std::string, std::uint32_t> by_name_;
    std::string_view last_text_;
    std::uint32_t last_index_ = 0;
};

}  // namespace

std::string_view OutputRows::row_number_text(std::size_t row) {
    static NumberTexts texts;
    return texts.of(sample_id(row));
}

OutputRows build_output_rows(const SourceTable& source_df, const ColumnMap& col_map,
                             const std::optional<std::string>& fac_col, const FacilityMap& fac_map,
                             std::string_view single_facility,
                             const std::vector<std::string>& keep_optional,
                             WorkProgress* progress) {
    // Carried names that are not columns of the table hold nothing, so they
    // get no column here; the sheet still shows their header.
    std::vector<std::string> names = inventory_columns(keep_optional);
    std::erase_if(names, [&](const std::string& name) {
        return !is_master_field(name) && !source_df.has_column(name);
    });
    OutputRows rows;
    rows.names_ = TextGrid(names);
    rows.cells_ = source_df;  // shares the cells, copies the column names
    rows.columns_.resize(names.size());
    constexpr std::size_t ASSET_COL = 0, SAMPLE_ID_COL = 1;

    // Every output column read from a source column once, in the order the
    // values are decided: facility, mapped fields, then carried columns.
    using Column = OutputRows::Column;
    using From = OutputRows::From;
    const std::optional<std::size_t> facility_source =
        fac_col ? source_df.column_index(*fac_col) : std::nullopt;
    rows.columns_[ASSET_COL] = {From::asset, 0};
    rows.columns_[SAMPLE_ID_COL] = {From::row_number, 0};
    for (std::size_t i = 0; i < MAPPABLE_FIELDS.size(); ++i) {
        const FieldMapping m = mapping_of(col_map, MAPPABLE_FIELDS[i]);
        if (m.column)
            if (auto src = source_df.column_index(*m.column)) rows.columns_[2 + i] = {From::source, *src};
    }
    for (const std::string& name : keep_optional) {
        if (name == SAMPLE_ID) continue;  // the row number always wins
        if (auto src = source_df.column_index(name))
            rows.columns_[*rows.column_index(name)] = Column{From::source, *src};
    }

    const std::size_t count = source_df.row_count();
    rows.rows_ = count;
    if (progress) progress->start(count);
    if (rows.columns_[ASSET_COL].from == From::asset && facility_source) {
        AssetNames asset_names(fac_map, rows.assets_);
        rows.asset_of_.reserve(count);
        for (std::size_t r = 0; r < count; ++r) {
            advance(progress);
            rows.asset_of_.push_back(
                asset_names.of(text::trim(source_df.cell(r, *facility_source))));
        }
    } else {
        rows.assets_.emplace_back(single_facility);
        advance(progress, count);
    }
    return rows;
}

}  // namespace kestrune
