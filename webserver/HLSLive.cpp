/*
 * Decides whether a playlist request for a live angle is answered, held or refused, and releases
 * held ones as the stream grows or ends. New requests, new parts and the end of the stream meet in
 * apply, which runs under the lock and only collects answers in a local Answers. Its caller gives
 * them after unlocking. unregister goes round that path and answers whatever is still held with
 * none.
 */
#include "webserver/HLSLive.h"

#include "webserver/AnswerRound.h"
#include "webserver/StreamStores.h"
#include "platform/Dispatch.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"

#include <algorithm>

std::shared_ptr<HLSLive> HLSLive::create(QString documentKey, std::shared_ptr<fMP4SegmentationData> store,
    const std::shared_ptr<Angle>& angle, std::weak_ptr<StreamStores> stores)
{
    if (!store || !angle || angle->videos().empty())
        return nullptr;
    std::shared_ptr<HLSLive> live(new HLSLive());
    live->m_documentKey = std::move(documentKey);
    live->m_angleKey = angle->uuid.toString(QUuid::WithoutBraces).toUpper();
    live->m_segmentationData = std::move(store);
    live->m_angleVideo = angle->videos().back();
    live->m_stores = std::move(stores);
    // Set last, so that a part reported from here on finds the other fields filled in.
    live->m_segmentationData->setDelegate(live);
    return live;
}

HLSLive::Answer HLSLive::apply(HeldRequest request, std::int64_t total, Answers& answers)
{
    if (total < 1 && !m_ended) {
        // Overwrites a missing or higher number as well: while the total is 0, a request for 3 is
        // released by part 1.
        request.msn = 1;
        m_m3u8Buffer.push_back(std::move(request));
        return Answer::held;
    }
    // With a total of 7, a request for 7 is answered and one for 8 is held.
    if (m_ended || !request.msn || total >= *request.msn) {
        // Built and encoded once per answering round and kind: a hundred held requests share its bytes.
        std::optional<QByteArray>& text = answers.playlists[request.skip ? 1 : 0];
        if (!text)
            text = m_segmentationData->playlist(request.skip).toUtf8();
        answers.ready.emplace_back(std::move(request.callback), *text);
        return Answer::answered;
    }
    m_m3u8Buffer.push_back(std::move(request));
    return Answer::held;
}

void HLSLive::Answers::give()
{
    for (auto& [callback, text] : ready)
        callback(text);
}

HLSLive::Answer HLSLive::request(std::optional<std::int64_t> msn, bool skip, Callback callback, std::uint64_t* heldId)
{
    Answers answers;
    Answer answer = Answer::held;
    {
        std::unique_lock lock(m_lock);
        if (m_unregistered) {
            // Unlocked first because the callback may call back into the stream, and the mutex is
            // not recursive.
            lock.unlock();
            callback(std::nullopt);
            return Answer::answered;
        }
        const std::int64_t total = m_segmentationData->totalMediaSequenceCount();
        // With a total of 7, number 9 may still be held and 10 is refused. Before the first part
        // no number is refused, as apply turns it into 1.
        if (!m_ended && total >= 1 && msn && *msn > total + msnLead)
            return Answer::refused;
        const std::uint64_t id = m_nextId++;
        answer = apply({ id, msn, skip, std::move(callback) }, total, answers);
        // Stored before the lock is released, so the caller's id is set before another thread can
        // take the request. It stays untouched for any other answer.
        if (answer == Answer::held && heldId)
            *heldId = id;
    }
    answers.give();
    return answer;
}

bool HLSLive::removeHeldRequest(std::uint64_t id)
{
    std::lock_guard lock(m_lock);
    return std::erase_if(m_m3u8Buffer, [id](const HeldRequest& request) { return request.id == id; }) > 0;
}

std::size_t HLSLive::heldRequestCount() const
{
    std::lock_guard lock(m_lock);
    return m_m3u8Buffer.size();
}

void HLSLive::segmentAdded(std::int64_t totalMediaSequenceCount)
{
    Answers answers;
    {
        std::lock_guard lock(m_lock);
        take(totalMediaSequenceCount, answers);
    }
    // The part's answers go out as they are given, shared among the network's threads.
    AnswerRound round;
    answers.give();
}

void HLSLive::take(std::int64_t totalMediaSequenceCount, Answers& answers)
{
    std::vector<HeldRequest> entries = std::exchange(m_m3u8Buffer, {});
    std::vector<std::size_t> satisfied;
    // Walks from the last entry to the first and ends at once on an empty list. Held numbers 5, 6,
    // 5 and a count of 5 give the indexes 2 and 0; the 6 waits on.
    for (std::size_t index = entries.size(); index-- > 0;) {
        if (entries[index].msn && *entries[index].msn > totalMediaSequenceCount)
            continue;
        satisfied.push_back(index);
    }
    // The requests still waiting keep their order; the satisfied ones are answered newest first (one that must
    // wait again goes to the end).
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (std::find(satisfied.begin(), satisfied.end(), index) == satisfied.end())
            m_m3u8Buffer.push_back(std::move(entries[index]));
    }
    const std::int64_t total = m_segmentationData->totalMediaSequenceCount();
    for (const std::size_t index : satisfied)
        apply(std::move(entries[index]), total, answers);
}

void HLSLive::streamEnded()
{
    Answers answers;
    {
        std::lock_guard lock(m_lock);
        m_ended = true;
        std::vector<HeldRequest> held = std::exchange(m_m3u8Buffer, {});
        // With m_ended set, apply answers each of these, so none returns to the buffer.
        for (HeldRequest& request : held)
            apply(std::move(request), m_segmentationData->totalMediaSequenceCount(), answers);
    }
    answers.give();
}

void HLSLive::unregister()
{
    std::vector<HeldRequest> held;
    {
        std::lock_guard lock(m_lock);
        // Set under the same lock that empties the buffer: a later request sees it and cannot be
        // held with nobody left to answer it.
        m_unregistered = true;
        held = std::exchange(m_m3u8Buffer, {});
    }
    runOnMain([video = m_angleVideo, store = m_segmentationData] {
        const auto angleVideo = video.lock();
        // Checked when the main thread gets here, so a different store set on the angle video
        // meanwhile is left alone.
        if (angleVideo && angleVideo->segmentationData == store)
            angleVideo->segmentationData.reset();
    });
    if (const auto stores = m_stores.lock())
        stores->removeLiveStream(m_documentKey, m_angleKey, this);
    for (HeldRequest& request : held)
        request.callback(std::nullopt);
}
