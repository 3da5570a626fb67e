/*
 * Holds the game's texts in eleven languages and, when its component starts, fills the shared
 * table that other code reads by index. The lists are indexed alike, so entry 2 is the message
 * about lacking money in each of them. A start first makes room with placeholders, then writes
 * English, then asks the platform for the system language and writes that list over the English
 * one if it exists. A text added to one list has to go to the same place in all the others,
 * because inserting it shifts every later index of that language.
 */
#include "Perevod.h"

#include "engine/core/Registration.h"
#include "engine/platform/AppServices.h"

using namespace cc;

namespace {

// Texts by index. Chinese is written in traditional characters; French keeps a no-break space
// before its exclamation marks and colons.
// English
constexpr Perevod::Texts kEnglish{{
    "Your brother was killed! We need to get together urgently! Find me on the outskirts of the city!",
    "The city is closed! Save up $1000 and we can leave here! Donny will help you",
    "Not enough money",
    "You have accumulated $1000 ! Find a weapon shop and buy F1 - 2 grenades!",
    "We need other cars!",
    "Bring us sports black cars and we will pay the money!",
    "The item is over",
    "Life:",
    "Try again",
    "Sensitivity",
    "Continue",
    "Main menu",
    "Start",
    "No messages",
    "Hospital",
    "Store",
    "Weapon",
    "We need to steal an ambulance! Go to the hospital and blow up the gate!",
    "Go out of town in an ambulance, the police will let you through! Kill the bandits!",
    "You killed everyone! While you rest, I'll give you a task later!",
    "Go through the missions! Earn money! Become a king!",
}};

// German
constexpr Perevod::Texts kGerman{{
    "Dein Bruder wurde getötet! Wir müssen uns dringend treffen! Finde mich am Stadtrand!",
    "Die Stadt ist abgeriegelt! Spare $1000 und wir können von hier verschwinden! Donny wird dir helfen",
    "Nicht genug Geld",
    "Du hast $1000 gespart! Finde einen Waffenladen und kaufe F1 - 2 Granaten!",
    "Wir brauchen andere Autos!",
    "Bring uns schwarze Sportwagen und wir zahlen dir Geld dafür!",
    "Der Artikel ist vorbei",
    "Leben:",
    "Erneut versuchen",
    "Empfindlichkeit",
    "Weiter",
    "Hauptmenü",
    "Start",
    "Keine Meldungen",
    "Krankenhaus",
    "Speichern",
    "Waffe",
    "Wir müssen einen Krankenwagen stehlen! Fahr zum Krankenhaus und spreng das Tor!",
    "Fahr mit dem Krankenwagen aus der Stadt, die Polizei lässt dich durch! Töte die Banditen!",
    "Du hast alle getötet! Ruh dich aus, ich gebe dir später eine Aufgabe!",
    "Erledige die Missionen! Verdiene Geld! Werde ein König!",
}};

// Russian
constexpr Perevod::Texts kRussian{{
    "Твоего брата убили! Нам нужно срочно встретиться! Найди меня на окраине города!",
    "Город закрыт! Накопи $1000, и мы сможем уехать отсюда! Донни тебе поможет",
    "Не хватает денег",
    "Ты накопил $1000! Найди оружейный магазин и купи F1 - 2 гранаты!",
    "Нам нужны другие машины!",
    "Пригони нам чёрные спортивные машины, и мы заплатим деньги!",
    "Предмет закончился",
    "Жизни:",
    "Попробовать снова",
    "Чувствительность",
    "Продолжить",
    "Главное меню",
    "Старт",
    "Нет сообщений",
    "Больница",
    "Магазин",
    "Оружие",
    "Нам нужно угнать скорую помощь! Езжай в больницу и взорви ворота!",
    "Выезжай из города на скорой, полиция тебя пропустит! Убей бандитов!",
    "Ты всех убил! Пока отдыхай, задание я дам тебе позже!",
    "Проходи миссии! Зарабатывай деньги! Стань королём!",
}};

// French
constexpr Perevod::Texts kFrench{{
    "Ton frère a été tué\u00A0! Nous devons nous retrouver d'urgence\u00A0! Retrouve-moi à la périphérie de la ville\u00A0!",
    "La ville est bouclée\u00A0! Économise $1000 et nous pourrons partir d'ici\u00A0! Donny t'aidera",
    "Pas assez d'argent",
    "Tu as accumulé $1000\u00A0! Trouve une armurerie et achète F1 - 2 grenades\u00A0!",
    "Nous avons besoin d'autres voitures\u00A0!",
    "Amène-nous des voitures de sport noires et nous te paierons\u00A0!",
    "L'élément est terminé",
    "Vie\u00A0:",
    "Réessayer",
    "Sensibilité",
    "Continuer",
    "Menu principal",
    "Démarrer",
    "Aucun message",
    "Hôpital",
    "Mémoriser",
    "Arme",
    "Nous devons voler une ambulance\u00A0! Va à l'hôpital et fais sauter le portail\u00A0!",
    "Sors de la ville en ambulance, la police te laissera passer\u00A0! Tue les bandits\u00A0!",
    "Tu as tué tout le monde\u00A0! Repose-toi, je te donnerai une mission plus tard\u00A0!",
    "Accomplis les missions\u00A0! Gagne de l'argent\u00A0! Deviens un roi\u00A0!",
}};

// Chinese
constexpr Perevod::Texts kChinese{{
    "你的兄弟被殺了！我們必須儘快會合！到城市郊外來找我！",
    "城市被封鎖了！存夠$1000，我們就能離開這裡！唐尼會幫你",
    "錢不夠",
    "你已經攢夠$1000！找一家武器店，買F1 - 2顆手榴彈！",
    "我們需要其他汽車！",
    "給我們弄來黑色跑車，我們就付錢！",
    "項目結束",
    "生命：",
    "再試一次",
    "靈敏度",
    "繼續",
    "主菜單",
    "開始",
    "沒有消息",
    "醫院",
    "存儲",
    "武器",
    "我們需要偷一輛救護車！去醫院，把大門炸開！",
    "開著救護車出城，警察會放你過去！消滅那些土匪！",
    "你把他們全殺了！你先休息，之後我再給你任務！",
    "完成任務！賺錢！成為國王！",
}};

// Japanese
constexpr Perevod::Texts kJapanese{{
    "お前の兄弟が殺された!至急会う必要がある!街の郊外で俺を探せ!",
    "街が封鎖された!$1000貯めればここから出られる!ドニーが手伝ってくれる",
    "お金が足りない",
    "$1000貯まった!武器屋を見つけてF1 - 2個の手榴弾を買え!",
    "他の車が必要です!",
    "黒いスポーツカーを持ってきてくれ、金を払う!",
    "アイテムは終了しました",
    "ライフ:",
    "再試行",
    "感度",
    "続行",
    "メインメニュー",
    "開始",
    "メッセージなし",
    "病院",
    "ストア",
    "武器",
    "救急車を盗む必要がある!病院へ行って門を爆破しろ!",
    "救急車で街を出ろ、警察は通してくれる!盗賊どもを倒せ!",
    "全員倒したな!休んでいてくれ、次の任務は後で渡す!",
    "ミッションをこなせ!金を稼げ!王になれ!",
}};

// Korean
constexpr Perevod::Texts kKorean{{
    "네 형제가 살해당했어! 급히 만나야 해! 도시 외곽에서 나를 찾아!",
    "도시가 봉쇄됐어! $1000를 모으면 여기서 떠날 수 있어! 도니가 도와줄 거야",
    "돈이 부족합니다",
    "$1000를 모았구나! 무기 상점을 찾아서 F1 - 2 수류탄을 사!",
    "다른 차가 필요합니다!",
    "검은색 스포츠카를 가져오면 돈을 줄게!",
    "항목이 끝났습니다.",
    "생명:",
    "다시 시도하십시오",
    "감도",
    "계속",
    "메인 메뉴",
    "시작",
    "메시지 없음",
    "병원",
    "저장",
    "무기",
    "구급차를 훔쳐야 해! 병원에 가서 정문을 폭파해!",
    "구급차를 타고 도시를 빠져나가, 경찰이 통과시켜 줄 거야! 산적들을 처치해!",
    "모두 처치했구나! 쉬고 있어, 나중에 임무를 줄게!",
    "미션을 완료하라! 돈을 벌어라! 왕이 되어라!",
}};

// Spanish
constexpr Perevod::Texts kSpanish{{
    "¡Mataron a tu hermano! ¡Tenemos que reunirnos urgentemente! ¡Búscame en las afueras de la ciudad!",
    "¡La ciudad está cerrada! ¡Ahorra $1000 y podremos irnos de aquí! Donny te ayudará",
    "No hay suficiente dinero",
    "¡Has acumulado $1000! ¡Encuentra una tienda de armas y compra F1 - 2 granadas!",
    "¡Necesitamos otros coches!",
    "¡Tráenos coches deportivos negros y te pagaremos!",
    "El artículo ha terminado",
    "Vida:",
    "Intentar de nuevo",
    "Sensibilidad",
    "Continuar",
    "Menú principal",
    "Inicio",
    "Sin mensajes",
    "Hospital",
    "Tienda",
    "Arma",
    "¡Tenemos que robar una ambulancia! ¡Ve al hospital y vuela la puerta!",
    "¡Sal de la ciudad en una ambulancia, la policía te dejará pasar! ¡Mata a los bandidos!",
    "¡Los mataste a todos! ¡Descansa, luego te daré una misión!",
    "¡Completa las misiones! ¡Gana dinero! ¡Conviértete en rey!",
}};

// Turkish
constexpr Perevod::Texts kTurkish{{
    "Kardeşin öldürüldü! Acilen buluşmamız gerek! Beni şehrin dışında bul!",
    "Şehir kapatıldı! $1000 biriktir, buradan gidebiliriz! Donny sana yardım edecek",
    "Yeterli para yok",
    "$1000 biriktirdin! Bir silah dükkanı bul ve F1 - 2 el bombası satın al!",
    "Başka arabalara ihtiyacımız var!",
    "Bize siyah spor arabalar getir, parasını ödeyelim!",
    "Öğe bitti",
    "Ömür:",
    "Tekrar deneyin",
    "Hassasiyet",
    "Devam",
    "Ana menü",
    "Başlat",
    "Mesaj yok",
    "Hastane",
    "Mağaza",
    "Silah",
    "Bir ambulans çalmamız gerek! Hastaneye git ve kapıyı havaya uçur!",
    "Ambulansla şehirden çık, polis seni geçirecek! Haydutları öldür!",
    "Herkesi öldürdün! Sen dinlenirken sana daha sonra bir görev vereceğim!",
    "Görevleri tamamla! Para kazan! Kral ol!",
}};

// Arabic
constexpr Perevod::Texts kArabic{{
    "لقد قُتل أخوك! يجب أن نلتقي فورًا! ابحث عني في ضواحي المدينة!",
    "المدينة مغلقة! اجمع $1000 وسنتمكن من الرحيل من هنا! دوني سيساعدك",
    "المال غير كافٍ",
    "لقد جمعت $1000! ابحث عن متجر أسلحة واشترِ F1 - 2 قنابل يدوية!",
    "نحتاج سيارات أخرى!",
    "أحضر لنا سيارات رياضية سوداء وسندفع لك المال!",
    "انتهى العنصر",
    "الحياة:",
    "حاول مرة أخرى",
    "الحساسية",
    "متابعة",
    "القائمة الرئيسية",
    "ابدأ",
    "لا توجد رسائل",
    "مستشفى",
    "المتجر",
    "سلاح",
    "يجب أن نسرق سيارة إسعاف! اذهب إلى المستشفى وفجّر البوابة!",
    "اخرج من المدينة بسيارة الإسعاف، الشرطة ستسمح لك بالمرور! اقتل قطاع الطرق!",
    "لقد قتلت الجميع! استرح الآن، وسأعطيك مهمة لاحقًا!",
    "أكمل المهمات! اكسب المال! كن ملكًا!",
}};

// Portuguese
constexpr Perevod::Texts kPortuguese{{
    "Seu irmão foi morto! Precisamos nos encontrar com urgência! Me encontre nos arredores da cidade!",
    "A cidade está fechada! Junte $1000 e poderemos sair daqui! Donny vai te ajudar",
    "Dinheiro insuficiente",
    "Você juntou $1000! Encontre uma loja de armas e compre F1 - 2 granadas!",
    "Precisamos de outros carros!",
    "Traga para nós carros esportivos pretos e pagaremos o dinheiro!",
    "O item acabou",
    "Vida:",
    "Tente novamente",
    "Sensibilidade",
    "Continuar",
    "Menu principal",
    "Iniciar",
    "Nenhuma mensagem",
    "Hospital",
    "Loja",
    "Arma",
    "Precisamos roubar uma ambulância! Vá ao hospital e exploda o portão!",
    "Saia da cidade em uma ambulância, a polícia vai deixar você passar! Mate os bandidos!",
    "Você matou todos! Enquanto descansa, eu te darei uma tarefa depois!",
    "Complete as missões! Ganhe dinheiro! Torne-se um rei!",
}};

// Ties a language's name to its list. The name has to be spelled exactly as ChooseLanguage returns
// it, because the lookup compares whole strings. The pointer refers to a constant table with
// static storage, so nobody owns or frees it.
struct LanguageTexts {
  std::string_view name;
  const Perevod::Texts* texts;
};
// A list above takes effect only through a row here: without one, TextsOf cannot find it and
// Languages does not name it. The order of the rows is the order Languages reports; for the lookup
// it makes no difference, as each name occurs once.
constexpr LanguageTexts kLanguages[] = {
    {"English", &kEnglish}, {"German", &kGerman},   {"Russian", &kRussian},     {"French", &kFrench},
    {"Chinese", &kChinese}, {"Japanese", &kJapanese}, {"Korean", &kKorean},     {"Spanish", &kSpanish},
    {"Turkish", &kTurkish}, {"Arabic", &kArabic},   {"Portuguese", &kPortuguese},
};

// Overwrites entries in place and never grows the table, so the table must already hold base +
// texts.size() strings; indexing past its end is undefined behaviour. With base 0 and 21 texts it
// fills entries 0 to 20. Each text is copied into a string of its own, so changing the table
// leaves the constant lists as they are.
void Write(const Perevod::Texts& texts, size_t base) {
  for (size_t i = 0; i < texts.size(); ++i) Perevod::_T[base + i] = std::string(texts[i]);
}

}  // namespace

CC_REGISTER_COMPONENT(Perevod, cc::Component) {
  // Tools can see and set this, but a start that fills the table replaces it with the system's
  // language, so a value set beforehand does not choose the texts.
  t.Field("SelectLanguage", &Perevod::SelectLanguage);
  t.Field("_FirstOnly", &Perevod::_FirstOnly);
  t.ExecutionOrder(-2000);  // before the map start-up and every reader of the table
}
// The table is static and shared by all instances, so its strings outlive the component that wrote
// them. That is why a later start can find it already filled.
CC_REGISTER_GLOBAL(Perevod, _T);

// Folds the names for Chinese into the one list that exists for it and passes every other name
// through unchecked. "ChineseSimplified" becomes "Chinese", whereas "Italian" stays "Italian"
// although it has no list; finding that out is left to TextsOf.
std::string Perevod::ChooseLanguage(std::string_view systemLanguage) {
  if (systemLanguage == "Chinese" || systemLanguage == "ChineseSimplified" || systemLanguage == "ChineseTraditional")
    return "Chinese";
  return std::string(systemLanguage);
}

// Looks for an exact, case-sensitive match, so "german" finds nothing while "German" does. Null
// means there are no texts under that name, and the caller has to test for it. A pointer that is
// returned stays valid for the whole run, since the lists are constants.
const Perevod::Texts* Perevod::TextsOf(std::string_view language) {
  for (const LanguageTexts& l : kLanguages) {
    if (l.name == language) return l.texts;
  }
  return nullptr;
}

// Lists the names from the same rows that TextsOf searches, so each name returned here has texts.
// The vector is built on the first call and kept, which makes the returned reference valid from
// then on; its views point at string literals and own nothing.
const std::vector<std::string_view>& Perevod::Languages() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const LanguageTexts& l : kLanguages) v.push_back(l.name);
    return v;
  }();
  return names;
}

void Perevod::Start() {
  // With the flag set, a table filled by an earlier start is kept along with its language. This
  // instance then leaves before choosing one, so its SelectLanguage keeps the value it had and a
  // system language changed in the meantime is not picked up. With the flag clear, each start goes
  // through the whole sequence again.
  if (_FirstOnly && !_T.empty()) return;
  // Entries 0 to 20 are written again at every start, the placeholders only ever grow: texts
  // from index 21 on stay "----".
  _T.insert(_T.end(), kEntriesPerStart, std::string(kPlaceholder));
  // Written after the insert, which guarantees the entries exist, and before the chosen language,
  // so that English is what remains when no other list is found.
  Write(kEnglish, 0);
  // Stores the folded name, not the one the system gave, so a reader of the field sees "Chinese"
  // for either variant. For a language without texts it still holds that language's name, although
  // the table is in English.
  SelectLanguage = ChooseLanguage(AppServices::SystemLanguage());
  // On a system set to "German", entry 2 changes from "Not enough money" to "Nicht genug Geld". On
  // one set to "Italian" the lookup returns null and the English text stays. For "English" the
  // same strings are simply written a second time.
  if (const Texts* own = TextsOf(SelectLanguage)) Write(*own, 0);
}
