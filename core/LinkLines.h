#pragma once
// The lines of a link file as the list keeps them: the file's own bytes in one buffer and the
// offset at which each line starts, instead of a string per line. A million-line list then costs
// little more than its file. The shown lines (TABs expanded) share that buffer with the raw
// lines; only the lines that hold a TAB get text of their own.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

class LinkLines {
public:
    LinkLines() = default;
    // Lines given one by one (the windows' tests, small lists). None may hold a CR or an LF: a
    // line of a list never does. Throws std::invalid_argument otherwise.
    LinkLines(const std::vector<std::string>& lines); // NOLINT: a list of lines is a LinkLines
    LinkLines(std::initializer_list<std::string_view> lines);

    // The raw lines of a file read as bytes, keeping bytes itself as the storage: breaks are CR LF,
    // a lone LF and a lone CR; a break at the very end adds no empty line; a NUL byte ends the
    // text. Throws std::length_error for a text of 4 GiB or more (the caller bounds link files
    // far below that).
    static LinkLines fromFileBytes(std::string bytes);

    // The same lines as the list shows them: a line with a TAB expanded to width 8
    // (ExpandTabs), every other line the very same bytes, shared rather than copied.
    LinkLines withTabsExpanded() const;

    std::size_t size() const { return text_ ? text_->starts.size() - 1 : 0; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const;
    void clear() { *this = LinkLines(); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        std::string_view operator*() const { return (*owner_)[index_]; }
        const_iterator& operator++()
        {
            ++index_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        friend class LinkLines;
        const_iterator(const LinkLines* owner, std::size_t index) : owner_(owner), index_(index) {}
        const LinkLines* owner_ = nullptr;
        std::size_t index_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    std::vector<std::string> toVector() const;

    // Bytes held for the lines (buffer, offsets, expanded lines), for the memory benchmark.
    std::size_t storageBytes() const;

    friend bool operator==(const LinkLines& a, const LinkLines& b);
    friend bool operator==(const LinkLines& a, const std::vector<std::string>& b);

private:
    // The bytes and, for each line, its start; one more entry marks where the text ends. A
    // line ends where the next one starts, less the break before it (a CR or LF is never
    // part of a line, so the break is read back from the bytes).
    struct Text {
        std::string bytes;
        std::vector<std::uint32_t> starts;
    };
    // The shown text of the lines that hold a TAB. Which lines those are is a bit per line; a
    // count per 64 lines turns a line's index into its place here without a search.
    struct Expanded {
        std::vector<std::uint64_t> hasTab;
        std::vector<std::uint32_t> countBefore; // lines with a TAB before each group of 64
        std::string bytes;
        std::vector<std::size_t> starts; // one per expanded line, plus the end
    };

    std::string_view rawLine(std::size_t index) const;

    std::shared_ptr<const Text> text_;
    std::shared_ptr<const Expanded> expanded_;
};

} // namespace vorpel
