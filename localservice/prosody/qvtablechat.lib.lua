-- The table chat of the local service's game tables: a text message goes to
-- everybody else at the table or to one user there, within the flood bound
-- of the sender at that table.
local chat = {};

local number = module:require("qvnumbers").whole;

-- The longest chat text passed on, in bytes.
local MAX_CHAT_TEXT = 4096;

-- The user a chat message is for: "*" is everybody (nil), "id#name" a user at
-- the table whose id and name agree. false when it names nobody present.
local function chat_recipient(tab, text)
	if text == "*" then
		return nil;
	end
	local id, name = (text or ""):match("^(%d+)#(.+)$");
	local record = name and tab.records[name:lower()];
	if not record or record.id ~= number(id) then
		return false;
	end
	return record.name;
end

-- "msgtxt": the message's number, the sender's and the recipient's display
-- names, the recipient ("id#name" or "*"), the time and the text. The text goes
-- to everybody else at the table, or to the recipient alone, as
-- "msgtxt=<table>/<sender>/<recipient>" with the text on the next line; the
-- sender shows its own line and gets only the reply.
function chat.msgtxt(self, tab, username, params)
	local text = params[6];
	local recipient = chat_recipient(tab, params[4]);
	if not text or not text:find("%S") or text:find("[\r\n]") or #text > MAX_CHAT_TEXT
		or recipient == false or recipient == username then
		return { "no=" .. tab.id };
	end
	local passes, first_refusal = self.limits:take("chat", username, tab.id);
	if not passes then
		if first_refusal then
			self:log("info", "Chat of %s at table %d held back: too many messages", username, tab.id);
		end
		return { "no=" .. tab.id };
	end
	local push = { "msgtxt=" .. tab.id .. "/" .. username .. "/" .. (recipient or ""), text };
	for _, name in ipairs(recipient and { recipient } or tab:others(username)) do
		self:send(name, push);
	end
	return { "ok=" .. tab.id .. "|" .. (params[1] or "") };
end

return chat;
