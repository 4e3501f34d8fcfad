/*
 * Turns a protocol response into the WebKit answer that finishes a scheme request. The body is
 * passed on without a copy, and each GLib object is released here once the next one holds its own
 * reference.
 */
#include "platform/gtk/gtk_scheme_answer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrin::desktop {

void finishWithResponse(WebKitURISchemeRequest* request, Response response) {
  // The body moves into the stream's bytes, which free it when WebKit is done.
  auto body = std::make_unique<std::vector<std::uint8_t>>(std::move(response.body));
  const std::optional<std::string> type = response.header("Content-Type");
  // The bytes point into the vector's buffer, so the vector lives on the heap and is deleted whole
  // by the free function.
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, body.get());
  // The bytes own the vector from here on; keeping it in the unique_ptr too would free it twice.
  body.release();
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, length);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  if (type) webkit_uri_scheme_response_set_content_type(answer, type->c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
}

}  // namespace tavrin::desktop
