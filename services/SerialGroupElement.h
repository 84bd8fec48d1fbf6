#pragma once

// A long job that a SerialGroup runs when its turn comes. When it has ended (done, failed or cancelled) it must
// call SerialGroup::finish, or its group waits for ever.
class SerialGroupElement {
public:
    virtual ~SerialGroupElement() = default;

    // Begins the job. Called on the group's own thread, never the main thread: user-interface work hops to the
    // main thread itself. Start long work elsewhere and return, so the group can take its next calls.
    virtual void start() { }
    // Stops the job; called on the thread that cancels the group.
    virtual void cancel() { }
};
