/*
 * Gives each result kind a fixed name; the views point at string literals, so they stay valid for
 * the whole run.
 */
#include "platform/web/Result.h"

namespace web {

std::string_view toString(ResultKind kind) {
    switch (kind) {
        case ResultKind::Success:
            return "Success";
        case ResultKind::ConnectionError:
            return "ConnectionError";
        case ResultKind::ProtocolError:
            return "ProtocolError";
        case ResultKind::DataProcessingError:
            return "DataProcessingError";
    }
    // Reached when the value matches no named kind.
    return "Unknown";
}

}  // namespace web
