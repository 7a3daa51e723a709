#pragma once
// Rows of the accounts, transactions and classification commands.
#include "commands/accounts/transaction_owners.h"
#include "commands/command_table.h"

namespace tavrine {

// Every row of the area, topic by topic (register.cpp); `owners` are the features above that post
// transactions of their own.
void register_accounts_commands(CommandTable& table, const TransactionOwners& owners);

void register_categories(CommandTable& table);
void register_payment_methods(CommandTable& table);
void register_payment_presets(CommandTable& table);
void register_csv_import(CommandTable& table);
void register_export_file(CommandTable& table);
void register_accounts(CommandTable& table);
void register_transaction_queries(CommandTable& table);
void register_transaction_changes(CommandTable& table);
void register_transaction_create(CommandTable& table);
void register_transaction_update(CommandTable& table, const TransactionOwners& owners);

}  // namespace tavrine
