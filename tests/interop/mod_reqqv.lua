-- Answers the private request namespace with a canned packed reply, the way
-- the service's own component does, so the client's request iq can be proven.
local st = require "util.stanza";

local reply = module:get_option_string("reqqv_reply", "");

module:add_feature("urn:xmpp:reqqv");

module:hook("iq-get/host/urn:xmpp:reqqv:reqqv", function(event)
	local origin, stanza = event.origin, event.stanza;
	local payload = stanza:get_child_text("reqqv", "urn:xmpp:reqqv") or "";
	if payload == "" then
		origin.send(st.error_reply(stanza, "modify", "bad-request"));
		return true;
	end
	origin.send(st.reply(stanza):tag("reqqv", { xmlns = "urn:xmpp:reqqv" }):text(reply));
	return true;
end);
