/*
 * Plays ad timers forward and turns their expiry into state changes and events. tick() hands
 * elapsed time to advance(), which steps to each due timer and calls endCurrent(), finishTimer()
 * or bannerRequest(). Showing moves a loaded ad from its slot into current_, and ending it sends
 * that slot back to loading. Events pass through emit(), which raises them at once or queues them
 * for the end of tick(), so state is settled before an event is emitted.
 */
#include "platform/ads/MediationManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace ads {

namespace {
// Below this a no-fill network would spin the timer loop; nothing real loads faster.
constexpr double kMinWaitSeconds = 0.01;
// A guard against a pathological tick; at 0.01 s per step it covers 100 s of no-fills.
constexpr int kMaxStepsPerTick = 10000;

// An infinite wait would never end and a NaN would defeat the comparisons in advance(), so both
// become the minimum.
double sanitiseWait(double seconds) {
    return std::isfinite(seconds) ? std::max(seconds, kMinWaitSeconds) : kMinWaitSeconds;
}
double sanitiseNonNegative(double seconds) {
    return std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
}
}  // namespace

MediationManager::MediationManager(std::shared_ptr<const Settings> settings, ServingMode mode,
                                   LocalAdNetwork network, ManagerTimings timings)
    : settings_(std::move(settings)), mode_(mode), network_(std::move(network)), timings_(timings) {
    // Timings are bounded before startLoading() copies loadSeconds into a slot. A banner interval
    // of zero or less stays as the off switch, so just positive values are raised: 0.004 becomes
    // 0.01, 0 stays 0.
    timings_.loadSeconds = sanitiseWait(timings_.loadSeconds);
    timings_.retrySeconds = sanitiseWait(timings_.retrySeconds);
    timings_.bannerIntervalSeconds =
        std::isfinite(timings_.bannerIntervalSeconds) ? timings_.bannerIntervalSeconds : 0.0;
    if (timings_.bannerIntervalSeconds > 0.0)
        timings_.bannerIntervalSeconds = std::max(timings_.bannerIntervalSeconds, kMinWaitSeconds);
    timings_.interstitialCloseAfterSeconds = sanitiseNonNegative(timings_.interstitialCloseAfterSeconds);
    timings_.rewardedCloseAfterSeconds = sanitiseNonNegative(timings_.rewardedCloseAfterSeconds);
    startLoading(interstitial_);
    startLoading(rewarded_);
    bannerTimer_ = timings_.bannerIntervalSeconds;
}

AdView& MediationManager::getAdView(AdSize) {
    return banner_;
}

MediationManager::Slot* MediationManager::slotFor(AdType type) {
    if (type == AdType::Interstitial) return &interstitial_;
    if (type == AdType::Rewarded) return &rewarded_;
    return nullptr;
}

const MediationManager::Slot* MediationManager::slotFor(AdType type) const {
    return const_cast<MediationManager*>(this)->slotFor(type);
}

// Ignores current_, so showAd() can still refuse a ready type while another ad is on screen.
bool MediationManager::isAdReady(AdType type) const {
    const Slot* slot = slotFor(type);
    return slot && slot->phase == Phase::Ready && heldBack(type).empty();
}

std::string MediationManager::heldBack(AdType type) const {
    if (type != AdType::Interstitial) return {};
    for (const std::string& quiet : timings_.quietPlacements)
        if (!placement_.empty() && quiet == placement_) return "no full-screen ad on " + placement_;
    // With a cap of 60 s, an ad that ended at 100 and a clock at 130.5, left is 29.5 and the text
    // says 30. The initial lastFullScreenEnd_ of -1e300 makes left hugely negative, so the cap
    // does not hold back the first interstitial.
    const double left = lastFullScreenEnd_ + timings_.fullScreenCapSeconds - clock_;
    if (timings_.fullScreenCapSeconds > 0.0 && left > 0.0)
        return "the frequency cap holds it for " + std::to_string(static_cast<int>(std::ceil(left))) +
               " more seconds";
    return {};
}

std::optional<FilledAd> MediationManager::loadedAd(AdType type) const {
    const Slot* slot = slotFor(type);
    if (!slot || slot->phase != Phase::Ready) return std::nullopt;
    return slot->ad;
}

void MediationManager::startLoading(Slot& slot) {
    slot.ad.reset();
    if (network_.empty()) {
        slot.phase = Phase::Idle;  // nothing could ever fill; do not keep asking
        return;
    }
    slot.phase = Phase::Loading;
    slot.timer = timings_.loadSeconds;
}

// Expects a slot whose Loading or Waiting time has run out. A finished wait starts a new load
// instead of asking the network directly, so with default timings the next request comes 10.5 s
// after a no-fill (10 + 0.5).
void MediationManager::finishTimer(Slot& slot) {
    if (slot.phase == Phase::Waiting) {
        startLoading(slot);
        return;
    }
    slot.ad = network_.request(slot.type, mode_);
    if (slot.ad) {
        slot.phase = Phase::Ready;
    } else {
        slot.phase = Phase::Waiting;
        slot.timer = timings_.retrySeconds;
    }
}

void MediationManager::bannerRequest() {
    // Rearmed before the outcome is known: a timer left at zero after a no-fill would be due again
    // on the next step.
    bannerTimer_ = timings_.bannerIntervalSeconds;
    std::optional<FilledAd> ad = network_.request(AdType::Banner, mode_);
    if (!ad) return;
    AdMetaData meta = ad->meta;
    emit([this, meta] { banner_.onImpression.raise(banner_, meta); });
}

bool MediationManager::showAd(AdType type) {
    if (current_) return false;
    Slot* slot = slotFor(type);
    if (!slot || slot->phase != Phase::Ready || !heldBack(type).empty()) return false;
    // The ad is copied out before its slot is emptied. An Idle slot has no running timer, so
    // advance() passes over it until endCurrent() reloads it.
    current_ = Current{type, *slot->ad, slot->ad->length};
    slot->ad.reset();
    slot->phase = Phase::Idle;  // the next one loads once this one is gone
    // Copied into the event, because a queued one may be raised after current_ has gone.
    AdMetaData meta = current_->ad.meta;
    if (type == AdType::Interstitial)
        emit([this, meta] { onInterstitialOpening.raise(meta); });
    else
        emit([this, meta] { onRewardedOpening.raise(meta); });
    return true;
}

void MediationManager::endCurrent(bool completed) {
    // State is settled before any event goes out, so a handler that shows the next ad at once
    // finds the screen free.
    Current ended = std::move(*current_);
    current_.reset();
    lastFullScreenEnd_ = clock_;
    startLoading(*slotFor(ended.type));
    if (ended.type == AdType::Interstitial) {
        emit([this] { onInterstitialClosed.raise(); });
        return;
    }
    if (completed) emit([this] { onRewardedCompleted.raise(); });
    emit([this] { onRewardedClosed.raise(); });
}

bool MediationManager::closeOffered() const {
    if (!current_) return false;
    double after = current_->type == AdType::Interstitial ? timings_.interstitialCloseAfterSeconds
                                                          : timings_.rewardedCloseAfterSeconds;
    double elapsed = current_->ad.length - current_->secondsLeft;
    // The tolerance absorbs rounding from repeated subtraction. A 15 s interstitial with 12 s left
    // has run 3 s, which meets the default delay.
    return elapsed + 1e-9 >= after;
}

bool MediationManager::close() {
    if (!closeOffered()) return false;
    endCurrent(/*completed=*/false);
    return true;
}

FullScreenAdState MediationManager::fullScreenAd() const {
    FullScreenAdState state;
    if (!current_) return state;
    state.showing = true;
    state.type = current_->type;
    state.network = current_->ad.meta.network;
    state.networkName = adNetworkName(state.network);
    state.length = current_->ad.length;
    state.secondsLeft = current_->secondsLeft;
    state.closeOffered = closeOffered();
    state.personalised = current_->ad.personalised;
    state.childDirected = current_->ad.childDirected;
    return state;
}

void MediationManager::emit(std::function<void()> raise) {
    if (settings_ && settings_->invokeEventsOnMainThread())
        queue_.push_back(std::move(raise));
    else
        raise();
}

void MediationManager::advance(double dt) {
    // Step from one due timer to the next, so a long tick plays out in the same order as many
    // short ones (an ad that ends mid-tick starts its reload at the right moment).
    const bool bannerOn = timings_.bannerIntervalSeconds > 0.0 && !network_.empty();
    double remaining = dt;
    for (int step = 0; step < kMaxStepsPerTick; ++step) {
        double next = std::numeric_limits<double>::infinity();
        if (current_) next = std::min(next, current_->secondsLeft);
        for (Slot* slot : {&interstitial_, &rewarded_})
            if (slot->phase == Phase::Loading || slot->phase == Phase::Waiting)
                next = std::min(next, slot->timer);
        if (bannerOn) next = std::min(next, bannerTimer_);

        // With 1 s to play and both loads due in 0.5 s, the first step spends 0.5 s and finishes
        // the interstitial's load, the second has a span of 0 and finishes the rewarded one, and
        // later steps spend the rest. A timer due exactly at the tick's end still fires, since
        // next equals span.
        const double span = std::min(next, remaining);
        if (current_) current_->secondsLeft -= span;
        for (Slot* slot : {&interstitial_, &rewarded_})
            if (slot->phase == Phase::Loading || slot->phase == Phase::Waiting) slot->timer -= span;
        if (bannerOn) bannerTimer_ -= span;
        remaining -= span;
        if (next > span) return;  // nothing more falls due within this tick

        // One due timer per step: a handler raised at once may have changed the others.
        if (current_ && current_->secondsLeft <= 0.0) {
            endCurrent(/*completed=*/true);
            continue;
        }
        bool fired = false;
        for (Slot* slot : {&interstitial_, &rewarded_}) {
            if ((slot->phase == Phase::Loading || slot->phase == Phase::Waiting) && slot->timer <= 0.0) {
                finishTimer(*slot);
                fired = true;
                break;
            }
        }
        if (!fired && bannerOn && bannerTimer_ <= 0.0) bannerRequest();
    }
}

void MediationManager::tick(double unscaledDt) {
    const double dt = std::isfinite(unscaledDt) ? std::max(unscaledDt, 0.0) : 0.0;
    advance(dt);
    clock_ += dt;
    // Whatever was queued, even if delivery was switched off since, goes out here.
    std::deque<std::function<void()>> due;
    // After the swap, handlers that cause events append to the emptied queue_; a push_back on the
    // deque being iterated would invalidate its iterators.
    due.swap(queue_);
    for (auto& raise : due) raise();
}

}  // namespace ads
