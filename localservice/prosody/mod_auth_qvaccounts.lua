-- Accounts of the local service. qv authenticates with its whole bare address
-- ("user@domain") as the PLAIN identity, which the service's own server accepts;
-- stock prosody wants the bare user name, so this provider takes the address,
-- checks its domain and signs the user in by name.
local new_sasl = require "util.sasl".new;
local nodeprep = require "util.encodings".stringprep.nodeprep;

local accounts = module:open_store("accounts");
local host = module.host;
local provider = {};

function provider.get_password(username)
	local account = accounts:get(username);
	return account and account.password;
end

function provider.test_password(username, password)
	local stored = provider.get_password(username);
	return stored ~= nil and stored == password;
end

function provider.user_exists(username)
	return accounts:get(username) ~= nil;
end

function provider.users()
	return accounts:users();
end

function provider.set_password()
	return nil, "not supported";
end

function provider.create_user()
	return nil, "not supported";
end

function provider.delete_user()
	return nil, "not supported";
end

function provider.get_sasl_handler()
	return new_sasl(host, {
		nodeprep = false;
		plain = function(sasl, authentication)
			local node, domain = authentication:match("^([^@]+)@(.+)$");
			if not node then
				node, domain = authentication, host;
			end
			node = nodeprep(node);
			if not node or domain ~= host then
				return "", nil;
			end
			sasl.username = node;
			local password = provider.get_password(node);
			if not password then
				return "", nil;
			end
			return password, true;
		end;
	});
end

module:provides("auth", provider);
