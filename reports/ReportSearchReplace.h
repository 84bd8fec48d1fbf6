#pragma once

#include "timeline/SearchReplace.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <vector>

enum class ReportItemType;
class Report;
class ReportItem;
class ReportItemImage;
class ReportItemLabel;
class ReportItemVPBlock;
class ReportItemVariableSelector;

// The search of a report: which of its texts take part (label and image texts, the text parameters of blocks, the
// "[name]" variable references, the names and custom values of variable selectors), read from the report search
// settings when it is made, and the replace-all over a report. A reference is never matched as plain text: the
// plain-text tests see it masked as "[******]", and its name is matched (and rewritten) only when variables are
// searched. Main thread only.
class ReportSearchReplace : public SearchReplace {
public:
    using Items = std::vector<std::shared_ptr<ReportItem>>;
    using Blocks = std::vector<std::shared_ptr<ReportItemVPBlock>>;
    using Labels = std::vector<std::shared_ptr<ReportItemLabel>>;
    using Selectors = std::vector<std::shared_ptr<ReportItemVariableSelector>>;

    explicit ReportSearchReplace(std::weak_ptr<SearchReplaceDelegate> delegate);

    bool searchLabel() const { return m_searchLabel; }
    void setSearchLabel(bool on) { m_searchLabel = on; }
    bool searchImage() const { return m_searchImage; }
    void setSearchImage(bool on) { m_searchImage = on; }
    bool searchVPBlocks() const { return m_searchVPBlocks; }
    void setSearchVPBlocks(bool on) { m_searchVPBlocks = on; }
    bool searchVariables() const { return m_searchVariables; }
    void setSearchVariables(bool on) { m_searchVariables = on; }
    bool searchVariableCustomValues() const { return m_searchVariableCustomValues; }
    void setSearchVariableCustomValues(bool on) { m_searchVariableCustomValues = on; }

    // The items the query and the options select, each once, grouped by the first kind of match that selected
    // them (label text, image text, variables, custom values, blocks). Looks at the query, not at searching().
    Items filterItems(const Items& items) const;

    // The kinds of match, each empty without its option or a query; every list keeps the order of `items`.
    // Label items (type label) whose text matches with its references masked; under full word match only a text
    // without references can match.
    Labels labelMatches(const Items& items) const;
    // The same for image items.
    std::vector<std::shared_ptr<ReportItemImage>> imageMatches(const Items& items) const;
    struct VariableMatches {
        Items items;
        Labels labels; // images included
        Selectors selectors;
    };
    // Labels and images with a matching reference name, selectors with a matching variable name.
    VariableMatches variableMatches(const Items& items) const;
    Selectors customValueMatches(const Items& items) const;
    struct BlockMatches {
        Items items;
        Blocks textBlocks; // a text parameter matches with the block's references masked
        Blocks variableBlocks; // a reference name in a text parameter matches
    };
    // With searchVPBlocks or searchVariables.
    BlockMatches vpBlockMatches(const Items& items) const;

    // Replace-all over the report: refuses an empty query, asks about an empty replacement, counts what would
    // change and asks with the counts, then rewrites every match as one "replace" step of the document's undo and
    // ends the search. "No" or nothing to replace changes nothing.
    void replace(const QString& find, const QString& replacement, Report* report);

    // The text with every reference of one of the names written "[******]".
    static QString masked(const QString& text, const QStringList& names);
    // The text with the query replaced inside its matching reference names (the whole name under full word match).
    QString rewriteVariableReferences(const QString& text, const QString& replacement) const;

    // replaceKeepingBrackets of the base with the query replaced by `replacement`, made without a pattern.
    QString replacedOutsideReferences(const QString& text, const QString& replacement) const;

    // A replacement that would make a text longer than this is not made: a short query replaced by a long text
    // over a large report would otherwise take unbounded memory.
    static constexpr qsizetype longestReplacedText = 1'000'000;

private:
    struct Replacement {
        Labels labels; // L1
        std::vector<std::shared_ptr<ReportItemImage>> images; // L2
        Blocks textBlocks; // L3
        Selectors customValues; // L4
        Labels variableLabels; // L5
        Selectors variableSelectors; // L6
        Blocks variableBlocks; // L7
        bool empty() const;
    };
    // The items a search looks at: all of them, or the selected ones under only-in-selection.
    Items candidates(const Items& all) const;
    Replacement confirmReplacement(const Items& all) const;
    // The confirmation question with the counts.
    QString confirmationQuestion(const QString& find, const QString& replacement, const Replacement& lists) const;
    void applyReplacement(const Replacement& lists, const QString& replacement, Report& report);
    // Whether `text` with the query replaced by `replacement` stays within longestReplacedText.
    bool replacementFits(const QString& text, const QString& replacement) const;
    bool textContainsQuery(const QString& text) const;
    bool labelTextMatches(const ReportItemLabel& label) const;
    // The items of the type (labels or images) whose text matches.
    template <class Kind> std::vector<std::shared_ptr<Kind>> textMatches(const Items& items, ReportItemType type) const;

    bool m_searchLabel = true;
    bool m_searchImage = true;
    bool m_searchVPBlocks = false;
    bool m_searchVariables = false;
    bool m_searchVariableCustomValues = false;
};
