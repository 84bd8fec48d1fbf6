#include "scheme/HighlightschemeDocument.h"

#include "scheme/Highlightscheme.h"

HighlightschemeDocument::HighlightschemeDocument(QObject* parent)
    : Document(parent)
    , m_highlightscheme(Highlightscheme::create(this))
{
}

HighlightschemeDocument::~HighlightschemeDocument() = default;
