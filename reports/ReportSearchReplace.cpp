/*
 * Finds and replaces text in a report's labels, images, block parameters and variable selectors,
 * treating names in square brackets as variable references. Plain text searches hide those
 * references, while variable searches look at the names alone. A replace gathers the matches of
 * each enabled kind, shows their counts in a question and then edits them in one undo group. The
 * matching methods share the search text and options of the base class and the flags read at
 * construction, and a disabled kind gives an empty list.
 */
#include "reports/ReportSearchReplace.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemType.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/SetValueForReportItemType.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/StringExtensions.h"

#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <unordered_set>

namespace {

QStringList reportSearchNames(const QString& text)
{
    // Most texts hold no reference: skip the scan.
    if (!text.contains(QLatin1Char('[')))
        return {};
    return tokens(text, QLatin1Char('['), QLatin1Char(']'));
}

// Where the references of the text are: each opening bracket followed by a closing one with no bracket between,
// as begin (the opening bracket) and end (after the closing one).
std::vector<std::pair<qsizetype, qsizetype>> reportSearchReferenceSpans(const QString& text)
{
    // A later opening bracket takes the place of an earlier one, and a closing bracket with none
    // open is ignored. In "a[b[c]d]" the only span is 3 to 6, the inner "[c]".
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    qsizetype open = -1;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text.at(index) == QLatin1Char('[')) {
            open = index;
        } else if (text.at(index) == QLatin1Char(']') && open >= 0) {
            spans.emplace_back(open, index + 1);
            open = -1;
        }
    }
    return spans;
}

// The text parameters of a block, in the dictionary's order.
QStringList reportSearchTextParams(const ReportItemVPBlock& block)
{
    QStringList texts;
    for (auto it = block.params().constBegin(); it != block.params().constEnd(); ++it) {
        if (it.value().typeId() == QMetaType::QString)
            texts << it.value().toString();
    }
    return texts;
}

ReportSearchReplace::Items reportSearchItemsNotIn(
    const ReportSearchReplace::Items& items, const ReportSearchReplace::Items& taken)
{
    // Items are compared by address, not by content, so two items with equal text stay distinct.
    // The order of `items` is kept.
    const std::unordered_set<const ReportItem*> known = [&taken] {
        std::unordered_set<const ReportItem*> set;
        for (const auto& item : taken)
            set.insert(item.get());
        return set;
    }();
    ReportSearchReplace::Items rest;
    for (const auto& item : items) {
        if (!known.contains(item.get()))
            rest.push_back(item);
    }
    return rest;
}

template <class List> void reportSearchAppend(ReportSearchReplace::Items& result, const List& found)
{
    result.insert(result.end(), found.begin(), found.end());
}

// A stored value that is no flag reads as off.
bool reportSearchOption(const char* key, bool fallback)
{
    const QVariant value = Preferences::get(QString::fromLatin1(key), fallback);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

// Labels and images are searched by default; blocks, variables and custom values are not. The
// preferences are read at construction, so a later change to them does not reach these fields by
// itself.
ReportSearchReplace::ReportSearchReplace(std::weak_ptr<SearchReplaceDelegate> delegate)
    : SearchReplace(std::move(delegate))
{
    using Keys = PreferenceIdentifier::SearchReplace::Report;
    m_searchLabel = reportSearchOption(Keys::ReportSearchReplaceSearchLabel, true);
    m_searchImage = reportSearchOption(Keys::ReportSearchReplaceSearchImage, true);
    m_searchVPBlocks = reportSearchOption(Keys::ReportSearchReplaceSearchVPBlocks, false);
    m_searchVariables = reportSearchOption(Keys::ReportSearchReplaceSearchVariables, false);
    m_searchVariableCustomValues = reportSearchOption(Keys::ReportSearchReplaceSearchVariableCustomValues, false);
}

// With the name "user", "Hi user [user]" becomes "Hi user [******]": the reference no longer
// matches a search for user, while the plain word still does. The brackets stay, so a search for a
// bracket still finds them.
QString ReportSearchReplace::masked(const QString& text, const QStringList& names)
{
    QString result = text;
    for (const QString& name : names)
        result.replace(QLatin1Char('[') + name + QLatin1Char(']'), QStringLiteral("[******]"));
    return result;
}

bool ReportSearchReplace::textContainsQuery(const QString& text) const
{
    const auto& query = searchString();
    if (!query)
        return false;
    const Qt::CaseSensitivity sensitivity = ignoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool sharesMask
        = query->contains(QLatin1Char('[')) || query->contains(QLatin1Char(']')) || query->contains(QLatin1Char('*'));
    // A query holding a bracket or an asterisk can match the mask itself or run across a
    // reference's edge, so the masked text really has to be built. An empty query takes this path
    // too.
    if (sharesMask || query->isEmpty())
        return masked(text, reportSearchNames(text)).contains(*query, sensitivity);
    // The same answer without building the masked text: an occurrence of a query without brackets or asterisks can
    // neither cross a reference's brackets nor meet the mask, so the masked text holds one exactly when the text
    // holds one outside every reference.
    const auto spans = reportSearchReferenceSpans(text);
    // In "[id] id" the reference spans 0 to 4. The query "id" is found at 1, which lies inside,
    // and then at 5, which lies outside, so the text matches. The search moves on by one character
    // rather than by the query's length, so overlapping occurrences are tried as well.
    for (qsizetype at = text.indexOf(*query, 0, sensitivity); at >= 0; at = text.indexOf(*query, at + 1, sensitivity)) {
        const bool inside = std::any_of(
            spans.begin(), spans.end(), [at](const auto& span) { return at > span.first && at < span.second; });
        if (!inside)
            return true;
    }
    return false;
}

QString ReportSearchReplace::replacedOutsideReferences(const QString& text, const QString& replacement) const
{
    const auto& query = searchString();
    // Only a text with both kinds of bracket needs the scan below. Full-word matching, a missing
    // or empty query and texts lacking either bracket go to the base class's replacement.
    if (fullWordMatch() || !query || query->isEmpty() || !text.contains(QLatin1Char('['))
        || !text.contains(QLatin1Char(']')))
        return replaceKeepingBrackets(text, replacement, true);
    // As replaceKeepingBrackets, without its pattern: a run of characters other than brackets lies outside when an
    // opening bracket or the end follows it, inside when a closing bracket does.
    const Qt::CaseSensitivity sensitivity = ignoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result;
    result.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c == QLatin1Char('[') || c == QLatin1Char(']')) {
            result.append(c);
            ++at;
            continue;
        }
        // Replacing cat with dog in "cat [cat] cat" gives the runs "cat ", "cat" and " cat". The
        // middle one is followed by a closing bracket and is copied unchanged, so the result is
        // "dog [cat] dog". Only the bracket after a run decides: in "a] b" the run "a" counts as
        // inside although nothing was opened.
        qsizetype end = at;
        while (end < text.size() && text.at(end) != QLatin1Char('[') && text.at(end) != QLatin1Char(']'))
            ++end;
        const QStringView run = QStringView(text).mid(at, end - at);
        if (end < text.size() && text.at(end) == QLatin1Char(']'))
            result.append(run);
        else
            result.append(run.toString().replace(*query, replacement, sensitivity));
        at = end;
    }
    return result;
}

// Under full-word matching a text holding any reference is no match, whatever else it says.
// Otherwise the query has to occur outside the references.
bool ReportSearchReplace::labelTextMatches(const ReportItemLabel& label) const
{
    if (fullWordMatch())
        return reportSearchNames(label.stringValue()).isEmpty() && matches(label.stringValue());
    return textContainsQuery(label.stringValue());
}

// The type is compared before the cast because an image item is also a ReportItemLabel: the cast
// alone would let images into the label list, and they would be counted and rewritten twice.
template <class Kind>
std::vector<std::shared_ptr<Kind>> ReportSearchReplace::textMatches(const Items& items, ReportItemType type) const
{
    std::vector<std::shared_ptr<Kind>> found;
    for (const auto& item : items) {
        if (item->type() != type)
            continue;
        auto text = std::dynamic_pointer_cast<Kind>(item);
        if (text && labelTextMatches(*text))
            found.push_back(std::move(text));
    }
    return found;
}

ReportSearchReplace::Labels ReportSearchReplace::labelMatches(const Items& items) const
{
    if (!m_searchLabel || !searchString())
        return {};
    return textMatches<ReportItemLabel>(items, ReportItemType::label);
}

std::vector<std::shared_ptr<ReportItemImage>> ReportSearchReplace::imageMatches(const Items& items) const
{
    if (!m_searchImage || !searchString())
        return {};
    return textMatches<ReportItemImage>(items, ReportItemType::image);
}

// Names are compared without their brackets. Here the cast to label takes in image items too, so
// references in an image's text end up in `labels`. An item is listed once however many of its
// names match, and a selector without a name is passed over.
ReportSearchReplace::VariableMatches ReportSearchReplace::variableMatches(const Items& items) const
{
    VariableMatches found;
    if (!m_searchVariables || !searchString())
        return found;
    for (const auto& item : items) {
        if (auto label = std::dynamic_pointer_cast<ReportItemLabel>(item)) {
            const QStringList names = reportSearchNames(label->stringValue());
            if (std::any_of(names.begin(), names.end(), [this](const QString& name) { return matches(name); })) {
                found.items.push_back(item);
                found.labels.push_back(std::move(label));
            }
        } else if (auto selector = std::dynamic_pointer_cast<ReportItemVariableSelector>(item)) {
            if (selector->variableName() && matches(*selector->variableName())) {
                found.items.push_back(item);
                found.selectors.push_back(std::move(selector));
            }
        }
    }
    return found;
}

// One matching value is enough to list the selector, and it is listed once. The replacement later
// goes over all of its values.
ReportSearchReplace::Selectors ReportSearchReplace::customValueMatches(const Items& items) const
{
    Selectors found;
    if (!m_searchVariableCustomValues || !searchString())
        return found;
    for (const auto& item : items) {
        auto selector = std::dynamic_pointer_cast<ReportItemVariableSelector>(item);
        if (!selector)
            continue;
        const QStringList& values = selector->customValues();
        if (std::any_of(values.begin(), values.end(), [this](const QString& value) { return matches(value); }))
            found.push_back(std::move(selector));
    }
    return found;
}

// Runs when either block texts or variables are searched, and fills a separate list for each. A
// block with the parameter "id [id]" lands in both lists for the query "id", but its item is added
// to `items` once, after all of its blocks were looked at.
ReportSearchReplace::BlockMatches ReportSearchReplace::vpBlockMatches(const Items& items) const
{
    BlockMatches found;
    if ((!m_searchVPBlocks && !m_searchVariables) || !searchString())
        return found;
    const auto anyMatches = [this](const QStringList& texts) {
        return std::any_of(texts.begin(), texts.end(), [this](const QString& text) { return matches(text); });
    };
    for (const auto& item : items) {
        bool itemMatched = false;
        for (const auto& block : item->vpBlocks()) {
            const QStringList texts = reportSearchTextParams(*block);
            if (texts.isEmpty())
                continue;
            QStringList names;
            for (const QString& text : texts)
                names << reportSearchNames(text);
            if (m_searchVariables && anyMatches(names)) {
                found.variableBlocks.push_back(block);
                itemMatched = true;
            }
            if (m_searchVPBlocks) {
                // Each text is masked with the names from all the block's texts, so a match here
                // comes from outside those references; the names themselves were tested above.
                QStringList maskedTexts;
                for (const QString& text : texts)
                    maskedTexts << masked(text, names);
                if (anyMatches(maskedTexts)) {
                    found.textBlocks.push_back(block);
                    itemMatched = true;
                }
            }
        }
        if (itemMatched)
            found.items.push_back(item);
    }
    return found;
}

// With the search limited to the selection, every kind of match sees only selected items. Their
// order is kept.
ReportSearchReplace::Items ReportSearchReplace::candidates(const Items& all) const
{
    if (!onlyInSelection())
        return all;
    Items selected;
    std::copy_if(
        all.begin(), all.end(), std::back_inserter(selected), [](const auto& item) { return item->selected(); });
    return selected;
}

// The result is grouped by kind, not in report order: labels, images, variables, custom values,
// then blocks. From the variables on, each step looks only at items not taken yet, so an item
// matching in several ways is not repeated. Labels and images need no such check because their
// types exclude each other. The block step also runs for variables alone, since blocks can hold
// references.
ReportSearchReplace::Items ReportSearchReplace::filterItems(const Items& all) const
{
    const Items items = candidates(all);
    Items result;
    if (!searchString() || items.empty())
        return result;
    if (m_searchLabel)
        reportSearchAppend(result, labelMatches(items));
    if (m_searchImage)
        reportSearchAppend(result, imageMatches(items));
    if (m_searchVariables)
        reportSearchAppend(result, variableMatches(reportSearchItemsNotIn(items, result)).items);
    if (m_searchVariableCustomValues)
        reportSearchAppend(result, customValueMatches(reportSearchItemsNotIn(items, result)));
    if (m_searchVPBlocks || m_searchVariables)
        reportSearchAppend(result, vpBlockMatches(reportSearchItemsNotIn(items, result)).items);
    return result;
}

// Only references change. With "id" replaced by "key", "id [id] [uid]" becomes "id [key] [ukey]";
// under full-word matching [uid] stays, because the whole name has to equal the query. A missing
// or empty query returns the text as it came.
QString ReportSearchReplace::rewriteVariableReferences(const QString& text, const QString& replacement) const
{
    const auto& query = searchString();
    if (!query || query->isEmpty())
        return text;
    const Qt::CaseSensitivity sensitivity = ignoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result = text;
    for (const QString& name : reportSearchNames(text)) {
        QString newName;
        if (fullWordMatch()) {
            if (name.compare(*query, sensitivity) != 0)
                continue;
            newName = replacement;
        } else {
            newName = QString(name).replace(*query, replacement, sensitivity);
        }
        // The brackets are part of what is replaced: without them the plain word "id" and the end
        // of [uid] would change along with [id].
        result.replace(QLatin1Char('[') + name + QLatin1Char(']'), QLatin1Char('[') + newName + QLatin1Char(']'));
    }
    return result;
}

bool ReportSearchReplace::Replacement::empty() const
{
    return labels.empty() && images.empty() && textBlocks.empty() && customValues.empty() && variableLabels.empty()
        && variableSelectors.empty() && variableBlocks.empty();
}

// Nothing is edited until confirmStart has passed, the lists hold something and the user has
// agreed to the counts. Matching goes by searchString(); `find` itself is used here only for
// confirmStart and the wording of the questions.
void ReportSearchReplace::replace(const QString& find, const QString& replacement, Report* report)
{
    if (!report)
        return;
    if (!confirmStart(
            find, replacement, localized("Do you want to replace '%@' with nothing?", "find replace report", find)))
        return;
    const Replacement lists = confirmReplacement(report->storedItems());
    if (lists.empty()) {
        tellNothingToReplace();
        return;
    }
    if (!Functions::confirm(confirmationQuestion(find, replacement, lists)))
        return;
    applyReplacement(lists, replacement, *report);
}

ReportSearchReplace::Replacement ReportSearchReplace::confirmReplacement(const Items& all) const
{
    // Each kind over the items the filter may take: the filter's result holds every item that matches in any kind,
    // so each kind finds the same over either list, and the filter need not run first.
    const Items items = candidates(all);
    // All lists are gathered before the first edit, so the counts in the question are those of the
    // lists later applied. One label can be in both `labels` and `variableLabels`, so the counts
    // are not numbers of distinct items.
    Replacement lists;
    lists.labels = labelMatches(items);
    lists.images = imageMatches(items);
    BlockMatches blocks = vpBlockMatches(items);
    lists.textBlocks = std::move(blocks.textBlocks);
    lists.variableBlocks = std::move(blocks.variableBlocks);
    lists.customValues = customValueMatches(items);
    VariableMatches variables = variableMatches(items);
    lists.variableLabels = std::move(variables.labels);
    lists.variableSelectors = std::move(variables.selectors);
    return lists;
}

QString ReportSearchReplace::confirmationQuestion(
    const QString& find, const QString& replacement, const Replacement& lists) const
{
    const auto count = [](const auto& list) { return QString::number(list.size()); };
    // With variables off, their three lists are empty and the shorter question leaves them out.
    // The arguments fill the placeholders in order, so a count moved in the text must be moved in
    // the list too.
    if (m_searchVariables) {
        return localized("Are you sure you want to replace %@ with %@ in:\n\n%@ label text\n%@ image text\n%@ VP Block "
                         "text\n%@ variable selector custom values\n%@ variables in labels\n%@ variables in variable "
                         "selectors\n%@ variables in VP Blocks",
            "search replace report, params in order: find text, replace text, label count, image count, vp blocks "
            "count, custom values count, variables in labels count",
            find, replacement, count(lists.labels), count(lists.images), count(lists.textBlocks),
            count(lists.customValues), count(lists.variableLabels), count(lists.variableSelectors),
            count(lists.variableBlocks));
    }
    return localized("Are you sure you want to replace %@ with %@ in:\n\n%@ label text\n%@ image text\n%@ VP Block "
                     "text\n%@ variable selector custom values",
        "search replace report, params in order: find text, replace text, label count, image count, vp blocks count, "
        "custom values count ",
        find, replacement, count(lists.labels), count(lists.images), count(lists.textBlocks),
        count(lists.customValues));
}

bool ReportSearchReplace::replacementFits(const QString& text, const QString& replacement) const
{
    const auto& query = searchString();
    if (!query || query->isEmpty())
        return true;
    if (fullWordMatch())
        return std::max(text.size(), replacement.size()) <= longestReplacedText;
    // An upper bound: every occurrence replaced, those inside references included.
    const Qt::CaseSensitivity sensitivity = ignoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A text of 1,000 characters with ten occurrences of a 3-character query and a 5-character
    // replacement grows by 2 each time, giving 1,020. A replacement no longer than the query gives
    // growth 0, and the occurrences are then not counted at all.
    const qsizetype growth = std::max<qsizetype>(0, replacement.size() - query->size());
    return text.size() + (growth ? text.count(*query, sensitivity) * growth : 0) <= longestReplacedText;
}

void ReportSearchReplace::applyReplacement(const Replacement& lists, const QString& replacement, Report& report)
{
    // The group makes the whole replacement one step for Undo. A report without a document is
    // edited without a group, and the same pointer decides at the end whether there is one to
    // close.
    UndoManager* undo = report.document() ? report.undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    std::size_t skipped = 0;
    // No result means that the text stays as it is. The size is checked before the rewrite, so an
    // oversized text is never built. A text visited once for plain words and once for references
    // can be counted as skipped twice.
    const auto replaced = [&](const QString& text, const auto& rewrite) -> std::optional<QString> {
        if (!replacementFits(text, replacement)) {
            ++skipped;
            return std::nullopt;
        }
        return rewrite(text);
    };
    const auto plain
        = [this, &replacement](const QString& text) { return replacedOutsideReferences(text, replacement); };
    const auto references
        = [this, &replacement](const QString& text) { return rewriteVariableReferences(text, replacement); };
    const auto setText = [&report](const std::shared_ptr<ReportItemLabel>& label, const QString& text) {
        report.setItemValueString({ label }, ReportItemLabelImageSetValueForType::stringValue, text);
    };
    bool blocksChanged = false;
    // A block whose item is gone is passed over. All text parameters are rewritten in a copy and
    // handed over in one call together with the previous values; if the copy ends up equal, no
    // edit is made.
    const auto rewriteBlock = [&](const std::shared_ptr<ReportItemVPBlock>& block, const auto& rewrite) {
        const auto item = block->item();
        if (!item)
            return;
        const QVariantMap previous = block->params();
        QVariantMap next = previous;
        for (auto it = next.begin(); it != next.end(); ++it) {
            if (it.value().typeId() != QMetaType::QString)
                continue;
            if (const auto text = replaced(it.value().toString(), rewrite))
                it.value() = *text;
        }
        if (next == previous)
            return;
        item->setBlockParams(block, previous, next, false);
        blocksChanged = true;
    };

    for (const auto& label : lists.labels) {
        if (const auto text = replaced(label->stringValue(), plain))
            setText(label, *text);
    }
    for (const auto& image : lists.images) {
        if (const auto text = replaced(image->stringValue(), plain))
            setText(image, *text);
    }
    for (const auto& block : lists.textBlocks)
        rewriteBlock(block, plain);
    // Through the report's undoable edit, so that Undo takes them back with the rest.
    for (const auto& selector : lists.customValues) {
        // The selector gets its complete list back in one edit. Values that were skipped or do not
        // match keep their place and their text.
        QStringList values = selector->customValues();
        for (QString& value : values) {
            if (const auto text = replaced(value, plain))
                value = *text;
        }
        report.setCustomValues(selector, values);
    }
    // The text is read again here, so a label in both lists builds on its plain replacement: with
    // "id" replaced by "key", "id [id]" first became "key [id]" and now becomes "key [key]".
    // Keeping the text from before the first pass would undo that pass.
    for (const auto& label : lists.variableLabels) {
        if (const auto text = replaced(label->stringValue(), references))
            setText(label, *text);
    }
    for (const auto& block : lists.variableBlocks)
        rewriteBlock(block, references);
    // A selector stores its variable's name without brackets, so the plain rewrite applies; the
    // reference rewrite would find nothing to change in it.
    for (const auto& selector : lists.variableSelectors) {
        if (!selector->variableName())
            continue;
        if (const auto name = replaced(*selector->variableName(), plain))
            report.setItemValueString({ selector }, ReportItemVariableSelectorSetValueForType::variableName, *name);
    }
    // The blocks of an item that is not selected change without counting as an edit of the report.
    if (blocksChanged)
        report.noteBlockEdit();
    if (undo) {
        undo->setActionName(localized("replace", "Replace"));
        undo->endUndoGrouping();
    }
    stop();
    // The alert comes after the undo group is closed, so the group does not stay open while the
    // user reads it.
    if (skipped > 0)
        Functions::runModalAlert(
            localized("%@ texts were left as they were: the replacement would have made them "
                      "longer than 1,000,000 characters.",
                "report replace-all skipped texts, arg = number of texts", QString::number(skipped)),
            { localized("Ok", "default ok button") }, AlertStyle::informational);
}
