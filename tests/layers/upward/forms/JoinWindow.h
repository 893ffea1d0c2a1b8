#pragma once
// A window: what a rule must never include, however the include is spelt.
