#ifndef ZOVOZU_TOOLS_NORRIK_SEND_SERVICE_REPLY_H
#define ZOVOZU_TOOLS_NORRIK_SEND_SERVICE_REPLY_H

// What the service said, read from its reply: the status service answers a
// refusal with an error document,
//   <?xml ...?><error><code>401</code><message>...</message>...</error>
// and anything else is taken as an acceptance.

#include <string>

namespace norrik_send {

// True when `reply` is such an error document; `said` is then its code and
// message ("401 wrong or missing credentials"), as printable UTF-8.
bool IsServiceRefusal(const std::string& reply, std::string& said);

} // namespace norrik_send

#endif
