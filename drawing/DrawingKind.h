#pragma once

#include "drawing/DrawingObjectType.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <span>

class DrawingObject;
struct DrawingObjectCommonValues;

// One drawing kind as the code that treats every kind alike sees it: its stored raw id, its name, how it is read
// from its stored dictionary, where its layers lie, and the settings keys of its tool's colour and width (the
// keys stay in PreferenceIdentifier::DrawingTool, their defaults in the registered defaults). A new kind is one
// entry of the table in DrawingKind.cpp, beside its own files; its tool's half is DrawingToolKind (drawing/ui).
struct DrawingKind {
    // What the code shared by all kinds asks of a few of them.
    enum Trait : unsigned {
        // Shows the picture under it enlarged: painted into the picture, it shows no lenses of its own and
        // flashes in only where it stands still.
        lens = 1u << 0,
        // What connectors join: removing or ending it takes its connectors along.
        spotlight = 1u << 1,
        // Joins two spotlights; its tool picks them.
        connector = 1u << 2,
        // Painted into the picture as a filter on a player.
        playerEffect = 1u << 3,
    };
    using Reader = std::shared_ptr<DrawingObject> (*)(const QVariantMap&, const DrawingObjectCommonValues&);

    DrawingObjectType type;
    // One word per capital ("SpotlightConnector"): the option bar's object name; in messages as words.
    const char* name;
    // Reads the kind's own values; none for a kind this build keeps as stored without drawing it.
    Reader read;
    // The height of its layers among the other kinds' when no order was asked for.
    double zPosition;
    const char* colorKey;
    const char* alphaKey;
    // None for the kinds without a width of their own.
    const char* lineWidthKey;
    unsigned traits;

    bool is(Trait trait) const { return (traits & trait) != 0; }
    // The name in lower-case words ("spotlight connector"), as messages name the kind.
    QString words() const;

    // Every kind, by raw id.
    static std::span<const DrawingKind> all();
    // None for `DrawingObjectType::none`.
    static const DrawingKind* find(DrawingObjectType type);
    static bool is(DrawingObjectType type, Trait trait);
};
