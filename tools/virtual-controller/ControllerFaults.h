#pragma once

// Misbehaviour the virtual controller shows on demand. Request numbers count the
// well-formed requests addressed to this controller, from 1, since the faults
// were last set. All fields at their defaults mean a healthy controller.
struct ControllerFaults
{
    int silentEveryNth = 0;     // no reply to requests N, 2N, 3N, ... (0: off)
    int silentFromRequest = 0;  // no reply to request N and every later one (0: off)
    int silentAddress = -1;     // never answers this device address (-1: off)
    int silentFromAddress = -1; // never answers this device address or a higher one (-1: off)
    int ignoredWriteAddress = -1; // acknowledges writes to this device address but keeps the old bytes (-1: off)
    bool shortReply = false;    // sends only the first 13 reply bytes
    bool badChecksum = false;   // the reply's checksum is off by one
    bool echoRequest = false;   // sends the request back unchanged, as a shorted cable does
    int extraBytes = 0;         // junk bytes sent right after each reply
    bool zeroTarget = false;    // replies carry 0 where the request had the bus and device address
    int replyDelayMs = 0;       // pause between the end of a request and the reply
    // A reply that comes too late for its own exchange. Replies still go out in
    // the order of their requests, so the ones after a late reply queue behind it.
    int lateReply = 0;          // the reply to request N comes lateReplyMs late (0: off)
    int lateReplyEveryNth = 0;  // the replies to requests N, 2N, 3N, ... come lateReplyMs late (0: off)
    int lateReplyMs = 0;        // added to replyDelayMs for those replies
    // A reply held back until a later request: it goes out just ahead of that
    // request's own reply, as the answer of a controller that was slow once and
    // then answered the retry at once. By default the next request releases it.
    int heldReply = 0;          // the reply to request N is held (0: off)
    int heldReplyRequests = 1;  // ... until request N + this many has arrived
    int heldReplyMs = 0;        // ... and until this long after request N arrived
    bool silentReply = false;   // no reply at all (within the window below)
    bool garbageReply = false;  // 14 bytes of line noise instead of the reply, reply code wrong
    int dripByteMs = 0;         // the reply's bytes go out one by one, this far apart (0: at once)
    // Where a fault hits, so that it can be aimed at one block: silentReply,
    // shortReply, badChecksum, echoRequest, extraBytes, garbageReply, dripByteMs
    // and replyDelayMs act on faultRequests requests from request faultFromRequest
    // on. The defaults mean every request.
    int faultFromRequest = 0;   // 0 or 1: from the first request
    int faultRequests = 0;      // 0: every request from there on
};
