#pragma once

// One change of a report as its change observers see it (Report::addChangeObserver).
struct ReportChange {
    enum class Subject {
        // Items added, removed or replaced as a whole (a load).
        items,
        selection,
        variables,
        // The items' results are asked for again (a change of the data source or of the variables).
        results,
        // Frames of items moved or resized.
        frames,
        // Properties of items edited through Report::setItemValue (other than their frames).
        properties,
        // A block of an observed (selected) item changed its parameters or links.
        blocks,
    };
    Subject subject = Subject::items;
};
